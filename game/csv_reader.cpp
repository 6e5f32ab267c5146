/*
 * Splits table text held in memory into lines and fields, and reads whole tables through a
 * caller's archive reader. One scanner finds every token and returns the position behind its
 * delimiter, which callers pass back as the next start. A position greater than the buffer size
 * means that no delimiter was left. ReadTableRows joins the steps: read, unscramble, skip the
 * header, then hand over line by line.
 */
#include "game/csv_reader.h"

#include <array>
#include <climits>

#include "game/game_utils.h"
#include "platform/text.h"

namespace {

struct Token {
    std::string_view text;  // at most CCsvReader::kTokenLimit bytes
    size_t next;            // just past the delimiter, or size + 1 without one
};

// With "ab,cd" and a comma, start 0 gives "ab" and next 3; start 3 gives "cd" and next 6, which is
// size + 1 and so marks the end.
Token ScanToken(std::string_view buffer, size_t start, std::string_view delimiters) {
    size_t i = start;
    while (i < buffer.size()) {
        // A double-byte character never matches a one-byte delimiter. CharLength answers 1 for
        // a lead byte in the last place, so the scan never looks past the buffer.
        const size_t n = platform::CharLength(buffer, i);
        if (n == 1 && delimiters.find(buffer[i]) != std::string_view::npos)
            break;
        i += n;
    }
    // A caller may pass on the position of an exhausted scan. substr would throw for a start
    // beyond the end, so it is clamped and the token comes out empty.
    if (start > buffer.size())
        start = buffer.size();
    std::string_view text = buffer.substr(start, i - start);
    // Only the text is cut; next still lies behind the full token, so an overlong field does not
    // shift the ones after it.
    text = text.substr(0, platform::CutAtCharBoundary(text, CCsvReader::kTokenLimit));
    return {text, i + 1};
}

void CopyToken(std::span<char> dst, std::string_view text) {
    if (!dst.empty())
        platform::CopyBounded(dst.data(), dst.size(), text);
}

// The scramble works modulo 256: subtracting the key is adding its complement.
void AddToEveryByte(std::span<uint8_t> bytes, uint8_t k) {
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(b + k);
}

}  // namespace

int ParseDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at every digit keeps the product small however long the number is. The cap is
        // one above INT_MAX so that "-2147483648" still comes out exact, while "2147483648" is
        // lowered to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

size_t CCsvReader::ReadToken(std::string_view buffer, size_t start, std::span<char> dst,
                             std::string_view delimiters) const {
    const Token token = ScanToken(buffer, start, delimiters);
    CopyToken(dst, token.text);
    return token.next;
}

size_t CCsvReader::SkipLine(std::string_view buffer, size_t start, char delimiter) const {
    return ScanToken(buffer, start, std::string_view(&delimiter, 1)).next;
}

size_t CCsvReader::ReadHead(std::string_view buffer, std::span<char> dst,
                            std::string_view delimiters) const {
    return ReadToken(buffer, 0, dst, delimiters);
}

size_t CCsvReader::ReadLine(std::string_view buffer, size_t start, std::span<char> dst) const {
    const Token token = ScanToken(buffer, start, "\r\n");
    CopyToken(dst, token.text);
    // The delimiter stands at next - 1. Step over the whole line end so that a table saved with
    // LF only does not lose the first byte of its next line.
    const size_t end = token.next - 1;
    // In "a\r\nb" the scan stops at index 1, and the result is 3 rather than 2, which would yield
    // an extra empty line. Without a delimiter, end is not inside the buffer and the test fails.
    if (end < buffer.size() && buffer[end] == '\r' && end + 1 < buffer.size() &&
        buffer[end + 1] == '\n') {
        return end + 2;
    }
    return token.next;
}

size_t CCsvReader::DropField(std::string_view line, std::span<char> dst, char delimiter) const {
    const Token first = ScanToken(line, 0, std::string_view(&delimiter, 1));
    // "a,b,c" leaves "b,c" and returns 2. Both "a," and "a" leave nothing, and both also return 2.
    CopyToken(dst, first.next < line.size() ? line.substr(first.next) : std::string_view());
    return first.next;
}

std::string_view CCsvReader::Field(std::string_view line, char delimiter, int n) const {
    const std::string_view delimiters(&delimiter, 1);
    size_t pos = 0;
    for (int k = 0; k < n; ++k) {
        if (pos > line.size())
            return {};
        pos = ScanToken(line, pos, delimiters).next;
    }
    // For field 1, "a," arrives at position 2, equal to its size, and has an empty last field; "a"
    // also arrives at 2, past its size, so the field is missing. Callers see an empty view either
    // way.
    if (pos > line.size())
        return {};
    return ScanToken(line, pos, delimiters).text;
}

int CCsvReader::GetField(std::string_view line, std::span<char> dst, char delimiter, int n) const {
    const std::string_view field = Field(line, delimiter, n);
    if (field.empty())
        return 0;
    CopyToken(dst, field);
    return 1;
}

int CCsvReader::GetFieldInt(std::string_view line, int& value, char delimiter, int n) const {
    const std::string_view field = Field(line, delimiter, n);
    if (field.empty())
        return 0;
    // A field with text but no digits, such as "abc", still counts as present and stores 0.
    value = ParseDecimal(field);
    return 1;
}

void ScrambleTable(std::span<uint8_t> bytes, std::string_view key) {
    if (!key.empty())
        AddToEveryByte(bytes, static_cast<uint8_t>(key[0]));
}

void DescrambleTable(std::span<uint8_t> bytes, std::string_view key) {
    // With a first key byte of 65, a stored 200 becomes 9 (265 - 256); adding the complement 191
    // brings back 200. An empty key leaves the bytes as they are, in both directions.
    if (!key.empty())
        AddToEveryByte(bytes, static_cast<uint8_t>(-static_cast<uint8_t>(key[0])));
}

bool IsScrambledTableName(std::string_view name) {
    return game::HasExtension(name, "lib");
}

bool ReadTableFile(std::string_view file, const game::ArchiveReader& read,
                   std::string_view tableKey, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (!read || !read(file, bytes))
        return false;
    // The name alone decides this, not the content, so a plain table named ".lib" would be
    // garbled.
    if (IsScrambledTableName(file))
        DescrambleTable(bytes, tableKey);
    return true;
}

bool ReadTableRows(std::string_view file, const game::ArchiveReader& read,
                   std::string_view tableKey, int headerLines,
                   const std::function<bool(std::string_view line)>& row) {
    std::vector<uint8_t> bytes;
    if (!ReadTableFile(file, read, tableKey, bytes))
        return false;
    const std::string_view table(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const CCsvReader csv;
    size_t pos = 0;
    // Header lines are counted by LF. A table with fewer lines pushes pos past the end, so no row
    // is delivered and the result is still true.
    for (int n = 0; n < headerLines; ++n)
        pos = csv.SkipLine(table, pos);
    std::array<char, 260> line;
    // A line end at the very end of the table adds no empty row, but blank lines in between are
    // handed on.
    while (pos < table.size()) {
        line.fill('\0');
        pos = csv.ReadLine(table, pos, line);
        // The line buffer is reused for the next line, so the callback must copy whatever it
        // keeps.
        if (!row(platform::FieldText(line)))
            break;
    }
    return true;
}
