/*
 * Reads and writes single settings in an INI file, holding nothing between calls but the path:
 * each read or write loads and parses the file afresh. A read goes through Lookup, which finds the
 * value's line and parses the text after its '='. A write checks the names, loads the document,
 * changes or adds one entry and replaces the whole file. Names and strings are converted from
 * CP932 to UTF-8 on the way in, and strings read are converted back on the way out, so all parsing
 * and comparing is done on UTF-8.
 */
#include "platform/settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace platform {

namespace {

constexpr std::string_view kDwordPrefix = "dword:";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// '\r' counts as a blank because lines keep theirs from CRLF files; trimming then makes both kinds
// of file parse alike.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The result is a view into the caller's text, so it lives no longer than that text. All-blank
// input gives an empty view.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The file is UTF-8, whose multi-byte sequences hold no ASCII bytes, so folding ASCII letters
// byte by byte is exact.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsAsciiNoCase(s.substr(0, prefix.size()), prefix);
}

// Gives nullopt for empty text, a stray character or a number that does not fit 32 bits. A minus
// sign works with either base: "-1" gives 0xFFFFFFFF and "-0x10" gives 0xFFFFFFF0.
std::optional<uint32_t> ParseDword(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    unsigned base = 10;
    // Needs a digit after the prefix: a bare "0x" stays decimal and fails at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f') {
            digit = static_cast<unsigned>(LowerAscii(c) - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = value * base + digit;
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and the 64-bit arithmetic cannot wrap, however long the text.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (negative) {
        // The lowest negative accepted is -2147483648, which becomes 0x80000000; below that the
        // result would no longer be a signed 32-bit value.
        if (value > 0x80000000u)
            return std::nullopt;
        return static_cast<uint32_t>(0u - static_cast<uint32_t>(value));
    }
    return static_cast<uint32_t>(value);
}

struct Value {
    bool isDword = false;
    std::string text;  // UTF-8, for strings
    // Empty for a string, and also for a dword whose digits did not parse; isDword tells the two
    // apart.
    std::optional<uint32_t> number;
};

// Quotes are tested before the prefix, so "dword:1" in quotes is a string while the same text
// without them is the number 1. The length test keeps a lone quote character from serving as both
// the opening and the closing one. The result owns its text and may outlive the document.
Value ParseValue(std::string_view raw) {
    raw = Trim(raw);
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        return Value{false, std::string(raw.substr(1, raw.size() - 2)), std::nullopt};
    }
    if (StartsWithNoCase(raw, kDwordPrefix)) {
        return Value{true, {}, ParseDword(raw.substr(kDwordPrefix.size()))};
    }
    return Value{false, std::string(raw), std::nullopt};
}

// The text of a string value as written to the file: quoted when reading it back unquoted
// would change it.
std::string FormatString(const std::string& utf8) {
    // A leading quote needs wrapping too: a value that is itself "abc" with its quotes would
    // otherwise lose them when read. An empty string needs none, since nothing after the '=' reads
    // back as empty.
    bool quote = !utf8.empty() && (IsBlank(utf8.front()) || IsBlank(utf8.back()) ||
                                   utf8.front() == '"' || StartsWithNoCase(utf8, kDwordPrefix));
    return quote ? "\"" + utf8 + "\"" : utf8;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Names the file format can hold and read back as the same name.
bool IsStorableKey(std::string_view key) {
    // A ']' is refused because it closes the section header, and outer blanks because Classify
    // trims them, so the key would not be found again under its own name.
    return !key.empty() && !HasLineBreak(key) && key.find(']') == std::string_view::npos &&
           Trim(key) == key;
}
bool IsStorableName(std::string_view name) {
    // An '=' would end the name early, and a leading '[', ';' or '#' would make the line a section
    // or a comment instead of an entry.
    return !name.empty() && !HasLineBreak(name) && name.find('=') == std::string_view::npos &&
           name.front() != '[' && name.front() != ';' && name.front() != '#' && Trim(name) == name;
}

// One parsed INI file. Lines are kept as read (a trailing '\r' included) so that a rewrite
// leaves every line it does not change byte for byte.
class IniDocument {
public:
    enum class LineKind { Other, Section, Entry };

    void Parse(std::string_view text) {
        // The mark is taken off so that a '[' right behind it is still the first character of its
        // line; Serialise puts it back.
        if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            byteOrderMark_ = true;
            text.remove_prefix(kByteOrderMark.size());
        }
        while (!text.empty()) {
            size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // One CRLF line is enough to make every line added or replaced later end in CRLF.
            if (!line.empty() && line.back() == '\r')
                crlf_ = true;
            lines_.emplace_back(line);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        }
    }

    std::string Serialise() const {
        std::string out = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
        // Each line gets a '\n', so a last line that lacked one gains it. Text ending in '\n'
        // yields no extra empty line in Parse, so repeated rewrites do not grow the file.
        for (const std::string& line : lines_)
            out += line + "\n";
        return out;
    }

    // Sets name for a section, name and rest for an entry, and neither for other lines. The views
    // point into lines_ and are invalid once that line changes. The first '=' splits an entry, so
    // a value may contain more of them; rest is left untrimmed.
    LineKind Classify(size_t i, std::string_view* name, std::string_view* rest) const {
        std::string_view line = Trim(lines_[i]);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            return LineKind::Other;
        if (line.front() == '[') {
            size_t close = line.rfind(']');
            if (close == std::string_view::npos || close == 0)
                return LineKind::Other;
            *name = Trim(line.substr(1, close - 1));
            return LineKind::Section;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return LineKind::Other;
        *name = Trim(line.substr(0, eq));
        *rest = line.substr(eq + 1);
        return LineKind::Entry;
    }

    // Where a key's value is, or where it would go.
    struct Location {
        bool keyFound = false;
        std::optional<size_t> valueLine;
        size_t insertAt = 0;  // after the last non-blank line of the first matching key
    };

    // A key may appear in several sections. The value is looked for in all of them and the first
    // match wins, for reads and writes alike, while insertAt stays within the first section. With
    // the lines "[A]", "x=1", "" and "[B]", a new value of A goes in at index 2, ahead of the
    // blank line.
    Location Find(std::string_view key, std::string_view valueName) const {
        Location at;
        bool inKey = false;
        bool firstKey = false;
        for (size_t i = 0; i < lines_.size(); ++i) {
            std::string_view name, rest;
            LineKind kind = Classify(i, &name, &rest);
            if (kind == LineKind::Section) {
                inKey = EqualsAsciiNoCase(name, key);
                // Has to be worked out before keyFound is set below, or no section would count as
                // the first.
                firstKey = inKey && !at.keyFound;
                if (inKey)
                    at.keyFound = true;
                if (firstKey)
                    at.insertAt = i + 1;
                continue;
            }
            if (!inKey)
                continue;
            if (firstKey && !Trim(lines_[i]).empty())
                at.insertAt = i + 1;
            if (kind == LineKind::Entry && !at.valueLine && EqualsAsciiNoCase(name, valueName)) {
                at.valueLine = i;
            }
        }
        return at;
    }

    std::string EntryName(size_t i) const {
        std::string_view name, rest;
        Classify(i, &name, &rest);
        return std::string(name);
    }
    std::string_view EntryValue(size_t i) const {
        std::string_view name, rest;
        Classify(i, &name, &rest);
        return rest;
    }

    void Replace(size_t i, std::string line) { lines_[i] = WithEnding(std::move(line)); }
    void Insert(size_t i, std::string line) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), WithEnding(std::move(line)));
    }
    // A blank line sets the new section apart, unless the document is empty or already ends in
    // one.
    void AppendKey(std::string_view key, std::string entry) {
        if (!lines_.empty() && !Trim(lines_.back()).empty())
            lines_.push_back(WithEnding(""));
        lines_.push_back(WithEnding("[" + std::string(key) + "]"));
        lines_.push_back(WithEnding(std::move(entry)));
    }

private:
    // Adds only the '\r'; the '\n' comes from Serialise.
    std::string WithEnding(std::string line) const { return crlf_ ? line + "\r" : line; }

    std::vector<std::string> lines_;
    bool crlf_ = false;
    bool byteOrderMark_ = false;
};

// Missing lets a write start from an empty document; Failed must stop it, because rewriting would
// drop contents that could not be read.
enum class Load { Ok, Missing, Failed };

Load LoadDocument(const std::string& path, IniDocument* doc) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) {
        std::error_code ec;
        // The link itself is examined, so a dangling symlink counts as present. So does a path
        // whose status cannot be determined, for instance for lack of permission: only a definite
        // "not found" gives Missing.
        const bool present = std::filesystem::symlink_status(path, ec).type() !=
                             std::filesystem::file_type::not_found;
        return present ? Load::Failed : Load::Missing;
    }
    doc->Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return Load::Ok;
}

// Leaves *out untouched unless the result is Ok. A missing file, an unreadable one and an absent
// key all give CannotOpen.
SettingsStore::Result Lookup(const std::string& path, const std::string& keyCp932,
                             const std::string& nameCp932, Value* out) {
    IniDocument doc;
    if (LoadDocument(path, &doc) != Load::Ok)
        return SettingsStore::Result::CannotOpen;
    IniDocument::Location at = doc.Find(Cp932ToUtf8(keyCp932), Cp932ToUtf8(nameCp932));
    if (!at.keyFound)
        return SettingsStore::Result::CannotOpen;
    if (!at.valueLine)
        return SettingsStore::Result::ValueMissing;
    *out = ParseValue(doc.EntryValue(*at.valueLine));
    return SettingsStore::Result::Ok;
}

std::string HomeFolder() {
    // An empty HOME is treated like an unset one, and the password database is asked next.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return ".";
}

}  // namespace

SettingsStore SettingsStore::FromEnvironment() {
    if (const char* explicitPath = std::getenv("VELMORA_REGISTRY"); explicitPath && *explicitPath) {
        return SettingsStore(explicitPath);
    }
    // A relative XDG_CONFIG_HOME is invalid by the desktop convention and is ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The test for '/' also rejects an empty variable. With HOME=/home/me and no usable
    // XDG_CONFIG_HOME the path becomes /home/me/.config/velmora/registry.ini.
    std::string folder = (config && config[0] == '/') ? config : HomeFolder() + "/.config";
    return SettingsStore(folder + "/velmora/registry.ini");
}

SettingsStore::Result SettingsStore::ReadString(const std::string& keyPath,
                                                const std::string& valueName,
                                                std::string* cp932Out) const {
    Value value;
    Result result = Lookup(path_, keyPath, valueName, &value);
    if (result != Result::Ok)
        return result;
    if (value.isDword)
        return Result::WrongType;
    *cp932Out = Utf8ToCp932(value.text);
    return Result::Ok;
}

SettingsStore::Result SettingsStore::ReadDword(const std::string& keyPath,
                                               const std::string& valueName, uint32_t* out) const {
    Value value;
    Result result = Lookup(path_, keyPath, valueName, &value);
    if (result != Result::Ok)
        return result;
    // A malformed number is WrongType here, and in ReadString as well, because its prefix already
    // marks it as a dword.
    if (!value.isDword || !value.number)
        return Result::WrongType;
    *out = *value.number;
    return Result::Ok;
}

SettingsStore::Result SettingsStore::WriteString(const std::string& keyPath,
                                                 const std::string& valueName,
                                                 const std::string& cp932Value) {
    // A line break would split the value over two lines of the file. Testing the CP932 bytes is
    // exact, as the second byte of a double-byte character is never '\r' or '\n'.
    if (HasLineBreak(cp932Value))
        return Result::WrongType;
    return Write(keyPath, valueName, FormatString(Cp932ToUtf8(cp932Value)));
}

SettingsStore::Result SettingsStore::WriteDword(const std::string& keyPath,
                                                const std::string& valueName, uint32_t value) {
    // Written as unsigned decimal: 0xFFFFFFFF becomes dword:4294967295, the largest number
    // ParseDword accepts.
    return Write(keyPath, valueName, std::string(kDwordPrefix) + std::to_string(value));
}

SettingsStore::Result SettingsStore::Write(const std::string& keyPath, const std::string& valueName,
                                           const std::string& utf8Text) {
    const std::string key = Cp932ToUtf8(keyPath);
    const std::string name = Cp932ToUtf8(valueName);
    // Tested before the disk is touched, so a refused name creates neither folder nor file.
    if (!IsStorableKey(key) || !IsStorableName(name))
        return Result::WrongType;

    IniDocument doc;
    Load load = LoadDocument(path_, &doc);
    if (load == Load::Failed)
        return Result::CannotOpen;
    if (load == Load::Missing) {
        std::error_code ec;
        std::filesystem::path folder = std::filesystem::path(path_).parent_path();
        // The error code is not examined; the write below decides the result.
        if (!folder.empty())
            std::filesystem::create_directories(folder, ec);
    }

    // These indexes hold only until the document is edited, so exactly one of the three changes
    // follows.
    IniDocument::Location at = doc.Find(key, name);
    if (at.valueLine) {
        // Keep the spelling of the name already in the file.
        doc.Replace(*at.valueLine, doc.EntryName(*at.valueLine) + "=" + utf8Text);
    } else if (at.keyFound) {
        doc.Insert(at.insertAt, name + "=" + utf8Text);
    } else {
        doc.AppendKey(key, name + "=" + utf8Text);
    }
    const std::string text = doc.Serialise();
    return WriteFileAtomic(path_, text.data(), text.size()) ? Result::Ok : Result::CannotOpen;
}

}  // namespace platform
