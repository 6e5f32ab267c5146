#include "game/script_parser.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/backend.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "velmora_game/script_texts.h"

namespace {

constexpr char kErrorCaption[] = "ERROR";

// The byte at i, or NUL at and beyond the end: a NUL ends the text wherever it stands.
char At(std::string_view t, size_t i) {
    return i < t.size() ? t[i] : '\0';
}

// Bytes of the character at i; a lead byte whose partner would be the end counts alone.
size_t CharAt(std::string_view t, size_t i) {
    return platform::IsLeadByte(At(t, i)) && At(t, i + 1) != '\0' ? 2 : 1;
}

bool IsFullWidthBlank(std::string_view t, size_t i) {
    return static_cast<uint8_t>(At(t, i)) == 0x81 && static_cast<uint8_t>(At(t, i + 1)) == 0x40;
}

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool StartsComment(std::string_view t, size_t i) {
    return At(t, i) == '/' && (At(t, i + 1) == '*' || At(t, i + 1) == '/');
}

// Skips the comment that starts at i, never beyond `limit`. A "/*" comment ends behind its "*/";
// a "//" comment ends at the CR or LF that ends its line, which is left to the caller. Both step
// over double-byte characters like every other scan, so all scanners stay in step.
size_t SkipComment(std::string_view t, size_t i, size_t limit) {
    const bool block = At(t, i + 1) == '*';
    i += 2;
    while (i < limit && At(t, i) != '\0') {
        const char c = t[i];
        if (block && c == '*' && i + 1 < limit && At(t, i + 1) == '/')
            return i + 2;
        if (!block && (c == '\r' || c == '\n'))
            return i;
        i += CharAt(t, i);
    }
    return std::min(i, limit);
}

// Appends whole characters while they fit `capacity - 1` bytes; once one does not fit, nothing
// more is taken, so a cut copy is always a prefix that ends at a character boundary.
class BoundedText {
public:
    BoundedText(char* data, size_t capacity) : data_(data), capacity_(capacity) {}
    bool Append(const char* bytes, size_t n) {
        if (full_ || len_ + n + 1 > capacity_) {
            full_ = true;
            return false;
        }
        std::memcpy(data_ + len_, bytes, n);
        len_ += n;
        return true;
    }
    std::string_view View() const { return {data_, len_}; }
    size_t Size() const { return len_; }

private:
    char* data_;
    size_t capacity_;
    size_t len_ = 0;
    bool full_ = false;
};

void CopyOut(std::span<char> out, std::string_view text) {
    if (!out.empty())
        platform::CopyBounded(out.data(), out.size(), text);
}

struct Group {
    bool closed = false;  // the opening byte was found and its closing byte
    size_t open = 0;      // position of the opening byte
    size_t end = 0;       // position of the closing byte, or where the text ended
};

// The common scanner of tags and labels. Comments are skipped while looking for `open`; inside
// the group they are copied as they are, and "(" ... ")" hides `close` (one level, no nesting).
Group ScanGroup(std::string_view t, size_t start, char open, char close, BoundedText* copy) {
    Group g;
    size_t i = start;
    while (true) {
        const char c = At(t, i);
        if (c == '\0') {
            g.end = i;
            return g;
        }
        if (StartsComment(t, i)) {
            i = SkipComment(t, i, t.size());
            continue;
        }
        if (c == open)
            break;
        i += CharAt(t, i);
    }
    g.open = i;
    bool protectedByParen = false;
    for (size_t j = i;;) {
        const char c = At(t, j);
        if (c == '\0') {
            g.end = j;
            return g;
        }
        const size_t n = CharAt(t, j);
        if (copy)
            copy->Append(t.data() + j, n);
        if (n == 1 && j > i) {
            if (c == '(') {
                protectedByParen = true;
            } else if (c == ')') {
                protectedByParen = false;
            } else if (c == close && !protectedByParen) {
                g.closed = true;
                g.end = j;
                return g;
            }
        }
        j += n;
    }
}

// Hands every closed label group of the text to `visit`, in the order of the text.
template <typename Visit>
void ForEachLabel(std::string_view t, Visit visit) {
    for (Group g = ScanGroup(t, 0, '[', ']', nullptr); g.closed;
         g = ScanGroup(t, g.end + 1, '[', ']', nullptr)) {
        visit(g);
    }
}

// Walks the argument list of a tag from `pos` and hands each byte outside comments to `visit`
// with the index of the argument it belongs to (commas and the closing ">" are not handed on).
// Returns the number of the last argument reached.
template <typename Visit>
int WalkArgs(std::string_view tag, size_t pos, Visit visit) {
    int arg = 0;
    bool protectedByParen = false;
    size_t i = pos;
    while (At(tag, i) != '\0') {
        const char c = tag[i];
        if (StartsComment(tag, i)) {
            i = SkipComment(tag, i, tag.size());
            continue;
        }
        const size_t n = CharAt(tag, i);
        if (n == 1) {
            if (c == '(') {
                protectedByParen = true;
            } else if (c == ')') {
                protectedByParen = false;
            } else if (c == '>' && !protectedByParen) {
                break;
            } else if (c == ',') {
                ++arg;
                ++i;
                continue;
            }
        }
        if (!visit(arg, tag.data() + i, n))
            break;
        i += n;
    }
    return arg;
}

}  // namespace

CScriptParser::CScriptParser(game::ArchiveReader readScript) : readScript_(std::move(readScript)) {}

int CScriptParser::LoadScript(std::string_view fileName, ScriptState& state) const {
    state.text.clear();
    state.text.shrink_to_fit();
    FreeLabels(state);
    state.fileName.fill('\0');
    if (fileName.empty() || fileName.size() >= kFileNameSize || !readScript_)
        return 0;
    std::vector<uint8_t> bytes;
    // Positions are stored as int in saves and the label table.
    if (!readScript_(fileName, bytes) || bytes.size() >= static_cast<size_t>(INT_MAX))
        return 0;
    state.text.assign(bytes.begin(), bytes.end());
    platform::CopyBounded(state.fileName, fileName);
    IndexLabels(state);
    return 1;
}

size_t CScriptParser::ReadToken(std::string_view text, size_t start, std::span<char> out,
                                TokenOptions options, size_t* unitStart) {
    CopyOut(out, {});
    std::array<char, kTagSize> tagBuffer;
    BoundedText tag(tagBuffer.data(), tagBuffer.size());
    const Group g = ScanGroup(text, start, '<', '>', &tag);
    if (!g.closed) {
        // No complete tag remains: the script ends here, whatever text stands before.
        return std::max(start, text.size()) + 1;
    }

    std::array<char, kUnitSize> collected;
    BoundedText message(collected.data(), collected.size());
    for (size_t i = start; i < g.open;) {
        const char c = text[i];
        if (c == '[') {
            // Label groups never reach the windows; one left open runs up to the tag.
            size_t j = i + 1;
            while (j < g.open && text[j] != ']')
                j += std::min(CharAt(text, j), g.open - j);
            i = j < g.open ? j + 1 : g.open;
            continue;
        }
        if (StartsComment(text, i)) {
            i = SkipComment(text, i, g.open);
            continue;
        }
        if ((c == '\r' || c == '\n') && message.Size() == 0 && !options.keepLeadingBreak) {
            ++i;
            continue;
        }
        if (c == '<') {
            // Only reachable inside a label group that the tag search read as a comment: a text
            // unit must never begin like a tag.
            ++i;
            continue;
        }
        const size_t n = std::min(CharAt(text, i), g.open - i);
        if (!message.Append(text.data() + i, n)) {
            if (options.reportOverflow &&
                !(options.overflowReported && *options.overflowReported)) {
                platform::Active().GetDialogs().MessageBox(script_texts::kScriptOverflow,
                                                           kErrorCaption, platform::MB_ICONERROR);
                if (options.overflowReported)
                    *options.overflowReported = true;
            }
            break;
        }
        i += n;
    }

    if (message.Size() > 0) {
        CopyOut(out, message.View());
        if (unitStart)
            *unitStart = start;
        return g.open;
    }
    CopyOut(out, tag.View());
    if (unitStart)
        *unitStart = g.open;
    return g.end + 1;
}

int CScriptParser::IsTextUnit(std::string_view unit) {
    return !unit.empty() && unit[0] != '\0' && unit[0] != '<' ? 1 : 0;
}

size_t CScriptParser::ReadTagName(std::string_view tag, std::span<char> name) {
    std::array<char, kTagSize> buffer;
    BoundedText copy(buffer.data(), buffer.size());
    size_t i = At(tag, 0) == '<' ? 1 : 0;
    while (true) {
        const char c = At(tag, i);
        if (c == '\0')
            break;
        if (c == '>') {
            ++i;
            break;
        }
        size_t separator = 0;
        if (c == ' ' || c == '\t' || c == '\n') {
            separator = 1;
        } else if (c == '\r') {
            separator = At(tag, i + 1) == '\n' ? 2 : 1;
        } else if (IsFullWidthBlank(tag, i)) {
            separator = 2;
        }
        if (separator > 0) {
            i += separator;
            if (copy.Size() > 0)
                break;  // blanks in front of the name are skipped
            continue;
        }
        const size_t n = CharAt(tag, i);
        if (n == 1)
            copy.Append(&tag[i], 1);  // double-byte characters are not part of names
        i += n;
    }
    CopyOut(name, copy.View());
    return i;
}

int CScriptParser::CountTagArgs(std::string_view tag, size_t pos) {
    if (At(tag, pos) == '\0')
        return 0;
    return WalkArgs(tag, pos, [](int, const char*, size_t) { return true; }) + 1;
}

int CScriptParser::GetArg(std::string_view tag, size_t pos, int n, std::span<char> arg) {
    if (n < 0 || At(tag, pos) == '\0')
        return 0;
    std::array<char, kTagSize> buffer;
    BoundedText copy(buffer.data(), buffer.size());
    const int reached = WalkArgs(tag, pos, [&](int index, const char* bytes, size_t size) {
        if (index > n)
            return false;
        if (index == n)
            copy.Append(bytes, size);
        return true;
    });
    if (reached < n)
        return 0;
    CopyOut(arg, Trim(copy.View()));
    return 1;
}

int CScriptParser::ReadTagHeader(std::string_view tag, std::span<char> name) {
    return CountTagArgs(tag, ReadTagName(tag, name));
}

int CScriptParser::GetTagArg(std::string_view tag, int n, std::span<char> arg) {
    const size_t pos = ReadTagName(tag, {});
    if (n < 0 || n >= CountTagArgs(tag, pos))
        return 0;
    return GetArg(tag, pos, n, arg);
}

std::string_view CScriptParser::Trim(std::string_view text) {
    // Walk forward: a full-width blank is only recognised where a character starts, never across
    // the trail byte of the character before it.
    size_t begin = 0;
    size_t end = 0;
    bool seenText = false;
    for (size_t i = 0; i < text.size() && text[i] != '\0';) {
        size_t n = CharAt(text, i);
        const bool blank = (n == 1 && IsBlankByte(text[i])) || IsFullWidthBlank(text, i);
        if (!blank) {
            if (!seenText)
                begin = i;
            seenText = true;
            end = i + n;
        }
        i += n;
    }
    return seenText ? text.substr(begin, end - begin) : std::string_view();
}

size_t CScriptParser::ReadDelimited(std::string_view text, size_t start, std::span<char> out,
                                    char open, char close) {
    std::array<char, kTagSize> buffer;
    BoundedText copy(buffer.data(), std::min(buffer.size(), std::max<size_t>(out.size(), 1)));
    const Group g = ScanGroup(text, start, open, close, &copy);
    CopyOut(out, copy.View());
    return g.end;
}

size_t CScriptParser::ReadLabel(std::string_view text, size_t start, std::span<char> out) {
    return ReadDelimited(text, start, out, '[', ']') + 1;
}

// Every closed group counts, also one that ends the text: a jump to it then ends the script
// where it was aimed, instead of failing and reading on behind the jump.
int CScriptParser::CountLabels(std::string_view text) {
    int count = 0;
    ForEachLabel(text, [&](const Group&) { ++count; });
    return count;
}

void CScriptParser::IndexLabels(ScriptState& state) {
    FreeLabels(state);
    const std::string_view text = state.text;
    ForEachLabel(text, [&](const Group& g) {
        LabelEntry entry;
        entry.position = static_cast<int>(g.end + 1);
        const std::string_view name = text.substr(g.open + 1, g.end - g.open - 1);
        const size_t n = platform::CutAtCharBoundary(name, kLabelNameSize);
        std::memcpy(entry.name.data(), name.data(), n);
        state.labels.push_back(entry);
    });
}

int CScriptParser::FindLabel(const ScriptState& state, std::string_view name) {
    // Cut the same way as the stored names, so a long name finds its own label.
    const std::string_view key = name.substr(0, platform::CutAtCharBoundary(name, kLabelNameSize));
    for (const LabelEntry& entry : state.labels) {
        if (platform::EqualsNoCase(platform::FieldText(entry.name), key))
            return entry.position;
    }
    return -1;
}

void CScriptParser::FreeLabels(ScriptState& state) {
    state.labels.clear();
    state.labels.shrink_to_fit();
}

void CScriptParser::ResetCallStack(ScriptState& state) {
    state.calls = CallStack{};
}

int CScriptParser::PushCall(ScriptState& state, int position, std::string_view file) {
    CallStack& calls = state.calls;
    if (file.size() >= kFileNameSize || position < 0)
        return 0;
    if (calls.top < 0 || calls.top >= CallStack::kDepth) {
        if (!calls.fullReported) {
            platform::Active().GetDialogs().MessageBox(script_texts::kCallStackFull, kErrorCaption,
                                                       platform::MB_ICONERROR);
            calls.fullReported = true;
        }
        return 0;
    }
    calls.position[calls.top] = position;
    platform::CopyBounded(calls.file[calls.top], file);
    ++calls.top;
    return 1;
}

int CScriptParser::PopCall(ScriptState& state, std::string& file) {
    CallStack& calls = state.calls;
    if (calls.top <= 0 || calls.top > CallStack::kDepth)
        return -1;
    --calls.top;
    calls.fullReported = false;
    file.assign(platform::FieldText(calls.file[calls.top]));
    const int position = calls.position[calls.top];
    calls.position[calls.top] = 0;
    calls.file[calls.top].fill('\0');
    return position;
}

bool CScriptParser::IsValidCallStack(const CallStack& calls) {
    if (calls.top < 0 || calls.top > CallStack::kDepth)
        return false;
    for (int k = 0; k < CallStack::kDepth; ++k) {
        if (!IsTerminatedName(calls.file[k]))
            return false;
        if (k < calls.top && calls.position[k] < 0)
            return false;
    }
    return true;
}

bool CScriptParser::IsTerminatedName(std::span<const char> field) {
    return std::find(field.begin(), field.end(), '\0') != field.end();
}

bool CScriptParser::IsValidPosition(const ScriptState& state, long long position) {
    return position >= 0 && position <= static_cast<long long>(state.text.size());
}

bool CScriptParser::SplitSpeakerLine(std::string_view unit, std::string_view& name,
                                     std::string_view& text) {
    const std::string_view open = script_texts::kSpeakerOpen;
    const std::string_view close = script_texts::kSpeakerClose;
    if (unit.substr(0, open.size()) != open)
        return false;
    size_t i = open.size();
    while (i < unit.size() && unit.substr(i, close.size()) != close)
        i += CharAt(unit, i);
    i = std::min(i, unit.size());
    name = unit.substr(open.size(), i - open.size());
    if (i >= unit.size()) {
        text = {};
        return true;
    }
    size_t t = i + close.size();
    if (At(unit, t) == '\r')
        ++t;
    if (At(unit, t) == '\n')
        ++t;
    text = unit.substr(std::min(t, unit.size()));
    return true;
}
