#pragma once
// The one reader of script text. A script is Shift-JIS message text with tags in angle brackets,
// label groups in square brackets and comments. The reader keeps no position of its own: every
// operation is given the text and a byte position and returns the next one, so the runner, the
// command interpreter and the read flags all cut the same text into the same units.
//
// The text ends at its size or at a NUL byte, whichever comes first; no scanner reads beyond it.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/file_source.h"

// One label of a loaded script.
struct LabelEntry {
    int position = 0;             // just behind the label's "]"
    std::array<char, 64> name{};  // not terminated when it fills all 64 bytes
};

// Return addresses of script calls. Saved games store it whole, so a restored one is checked
// with CScriptParser::IsValidCallStack before it is used.
struct CallStack {
    static constexpr int kDepth = 100;
    int top = 0;  // entries in use
    // The box of a full stack was shown; the next return clears it. A script that keeps calling
    // on a full stack sees one box, not one per call.
    std::array<int, kDepth> position{};
    std::array<std::array<char, 32>, kDepth> file{};
    bool fullReported = false;
};

// One loaded script.
struct ScriptState {
    std::array<char, 32> fileName{};  // at most 31 bytes of text
    std::string text;                 // the bytes of the file; std::string keeps a NUL behind them
    std::vector<LabelEntry> labels;   // in the order of the text
    CallStack calls;
    // The overflow box was shown for this text: read again in a loop, it shows no other.
    bool overflowReported = false;
};

// How CScriptParser::ReadToken treats the text in front of a tag.
struct TokenOptions {
    // Keep a line break at the start of a text unit (the window already holds text).
    bool keepLeadingBreak = false;
    // Show the overflow box when more than 1023 bytes of text stand before a tag. Counting units
    // for the read flags reads silently.
    bool reportOverflow = true;
    // When given, the box is shown only while this is false, and sets it.
    bool* overflowReported = nullptr;
};

class CScriptParser {
public:
    static constexpr size_t kUnitSize = 1024;     // one unit: at most 1023 bytes of text
    static constexpr size_t kTagSize = 260;       // a tag with its brackets, an argument, a name
    static constexpr size_t kLabelNameSize = 64;  // label names are cut to this
    static constexpr size_t kFileNameSize = 32;   // script file names, terminator included

    // `readScript` reads a file of the script archive.
    explicit CScriptParser(game::ArchiveReader readScript = {});

    // Replaces the state's text with the named script and indexes its labels. 0 when the name
    // does not fit the 32-byte name field or the file cannot be read; the state then holds no
    // text. The call stack is left alone.
    int LoadScript(std::string_view fileName, ScriptState& state) const;

    // The next unit from `start`: message text (less labels and comments) up to the next tag,
    // or, when no text stands before it, the tag itself with its brackets. `out` receives it
    // (cut at a character boundary, terminated). Returns where the following unit starts: the
    // tag's first byte after a text unit, the byte behind ">" after a tag, and a position past
    // the end of the text when no tag remains (`out` is then empty: text behind the last tag is
    // never shown). `unitStart`, when given, receives the position of the unit's first byte.
    static size_t ReadToken(std::string_view text, size_t start, std::span<char> out,
                            TokenOptions options = {}, size_t* unitStart = nullptr);
    // 1 for a unit of message text, 0 for a tag (or nothing).
    static int IsTextUnit(std::string_view unit);

    // Fills `name` with the tag's name; returns its number of arguments.
    static int ReadTagHeader(std::string_view tag, std::span<char> name);
    // Argument `n` (from 0), trimmed, and 1; 0 and `arg` untouched when there is no such one.
    static int GetTagArg(std::string_view tag, int n, std::span<char> arg);
    // The name of the tag; returns the position just behind the blank, tab, full-width blank,
    // line break or ">" that ended it.
    static size_t ReadTagName(std::string_view tag, std::span<char> name);
    // 0 when `pos` is the end of the tag text, else the number of commas before the closing ">"
    // plus 1. "(" ... ")" protects ">" but not ",".
    static int CountTagArgs(std::string_view tag, size_t pos);
    // The text between comma n and comma n + 1 (comma 0 being the end of the name), trimmed;
    // 0 when the tag closes before argument n.
    static int GetArg(std::string_view tag, size_t pos, int n, std::span<char> arg);
    // The text less blanks, tabs, line breaks and full-width blanks at both ends.
    static std::string_view Trim(std::string_view text);

    // The scanner under tags and labels: from `start`, skipping comments, finds `open` and copies
    // the group up to `close` (not counting a `close` between "(" and ")") into `out`, cut at a
    // character boundary. Returns the position of `close`, or where the text ended.
    static size_t ReadDelimited(std::string_view text, size_t start, std::span<char> out, char open,
                                char close);
    // The next label group, with its brackets; returns the position just behind its "]".
    static size_t ReadLabel(std::string_view text, size_t start, std::span<char> out);
    // The number of closed label groups of the text.
    static int CountLabels(std::string_view text);
    // Rebuilds the label table from the state's text.
    static void IndexLabels(ScriptState& state);
    // The position of the first label of that name (case ignored, 64 bytes compared); -1 when
    // there is none.
    static int FindLabel(const ScriptState& state, std::string_view name);
    static void FreeLabels(ScriptState& state);

    static void ResetCallStack(ScriptState& state);
    // Stores the return address on top. The 101st entry is refused with a message box and the
    // stack is left as it was; a name that does not fit its 32 bytes is refused too. 1 when
    // stored.
    static int PushCall(ScriptState& state, int position, std::string_view file);
    // Takes the top entry: its name into `file`, its position as the result; -1 when empty.
    static int PopCall(ScriptState& state, std::string& file);

    // Checks on state restored from a saved game before it is used: a depth within 0..100,
    // positions that are not negative, every name terminated inside its field.
    static bool IsValidCallStack(const CallStack& calls);
    static bool IsTerminatedName(std::span<const char> field);
    // 0 .. size of the text.
    static bool IsValidPosition(const ScriptState& state, long long position);

    // A speaker line begins with "【": `name` is what stands up to "】" (all of the rest when
    // there is none), `text` what follows it, less one CR and then one LF. False for other units.
    static bool SplitSpeakerLine(std::string_view unit, std::string_view& name,
                                 std::string_view& text);

private:
    game::ArchiveReader readScript_;
};
