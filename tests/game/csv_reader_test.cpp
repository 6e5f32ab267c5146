/*
 * Checks how tables are split into lines and fields, how numbers are read from them and how
 * scrambled tables are restored. ReadLine copies one line into the caller's array and returns the
 * position to continue from, and GetField then picks a field of that line by its index, counted
 * from 0. Results go into fixed arrays, so the tests cover cutting as well as finding. Table text
 * may hold double-byte characters, whose second byte can look like a delimiter.
 */
#include "game/csv_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "platform/text.h"
#include "velmora_engine/archive_keys.h"

namespace {

// The lines of a table, read the way every loader does.
std::vector<std::string> Lines(std::string_view table) {
    CCsvReader csv;
    std::vector<std::string> lines;
    std::array<char, 1024> line;
    // The loop compares with < because the position can run past the end: a last line without a
    // line end returns size + 1.
    for (size_t pos = 0; pos < table.size();) {
        pos = csv.ReadLine(table, pos, line);
        lines.emplace_back(platform::FieldText(line));
    }
    return lines;
}

TEST(CsvReader, ReadsLinesWithAnyLineEndAndALastLineWithoutOne) {
    EXPECT_EQ(Lines("a,b\r\nc,d\r\n"), (std::vector<std::string>{"a,b", "c,d"}));
    EXPECT_EQ(Lines("a,b\r\nc,d"), (std::vector<std::string>{"a,b", "c,d"}));
    // LF-only tables keep the first byte of every following line.
    EXPECT_EQ(Lines("ab\ncd\n"), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_EQ(Lines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(CsvReader, FieldsAreTakenWholeEmptyOnesReadAsMissing) {
    CCsvReader csv;
    struct Row {
        const char* line;
        int n;
        int result;
        const char* field;
    } rows[] = {
        {"STR,name,hello", 0, 1, "STR"},
        {"STR,name,hello", 2, 1, "hello"},
        {"a,,c", 1, 0, "(unchanged)"},
        {"a,,c", 2, 1, "c"},
        {"a,b", 5, 0, "(unchanged)"},
        {"a,b,", 2, 0, "(unchanged)"},
        // 表 is 95 5C and ソ is 83 5C: the trail bytes of double-byte characters never
        // delimit; neither does a trail byte equal to ','.
        {"\x95\x5C,\x83\x5C", 1, 1, "\x83\x5C"},
        {"\x81\x2C"
         "x,y",
         0, 1,
         "\x81\x2C"
         "x"},
    };
    for (const Row& r : rows) {
        std::array<char, 32> field;
        // The array is filled beforehand to show that a missing or empty field leaves it untouched
        // instead of clearing it.
        platform::CopyBounded(field, "(unchanged)");
        EXPECT_EQ(csv.GetField(r.line, field, ',', r.n), r.result) << r.line << " #" << r.n;
        EXPECT_EQ(platform::FieldText(field), r.field) << r.line << " #" << r.n;
    }
}

TEST(CsvReader, LongFieldsAreCutAtACharacterBoundary) {
    CCsvReader csv;
    // Room for three bytes and the terminator.
    std::array<char, 4> small;
    // "aアイ" needs 5 bytes; the 3 that fit end inside イ, so only "aア" is kept.
    EXPECT_EQ(csv.GetField("x,a\x83\x41\x83\x43", small, ',', 1), 1);
    EXPECT_EQ(platform::FieldText(small), "a\x83\x41");

    const std::string huge(3000, 'z');
    std::array<char, 2048> big;
    EXPECT_EQ(csv.GetField(huge + ",tail", big, ',', 0), 1);
    // The token limit applies even though the array has room for more.
    EXPECT_EQ(platform::FieldText(big).size(), CCsvReader::kTokenLimit);
    // The limit cuts only what is copied, not the search: the field behind the 3000 characters is
    // still found.
    EXPECT_EQ(csv.GetField(huge + ",tail", big, ',', 1), 1);
    EXPECT_EQ(platform::FieldText(big), "tail");
}

TEST(CsvReader, TrailingLeadByteStaysInsideTheBuffer) {
    CCsvReader csv;
    // The buffer ends with a lone lead byte; the view stops there, so any read past it would be
    // caught by the sanitizers.
    const std::string storage = "ab\x81";
    std::string_view table(storage.data(), storage.size());
    std::array<char, 16> out;
    // Three bytes are read and the answer is 4, as if a line end followed. The lone lead byte is
    // kept as it is.
    EXPECT_EQ(csv.ReadLine(table, 0, out), table.size() + 1);
    EXPECT_EQ(platform::FieldText(out), "ab\x81");
    EXPECT_EQ(csv.GetField(table.substr(2), out, ',', 0), 1);
}

TEST(CsvReader, NumbersAreReadBoundedFromTheirLeadingDigits) {
    struct Row {
        const char* text;
        int value;
    } rows[] = {{"12", 12},
                {"  -7", -7},
                {"+3x", 3},
                {"12abc", 12},
                {"abc", 0},
                {"007", 7},
                {"- 5", 0},
                {"99999999999", INT_MAX},
                {"-99999999999", INT_MIN},
                {"2147483647", INT_MAX},
                {"-2147483648", INT_MIN}};
    // Spaces and one sign may come before the digits, and reading stops at the first character
    // that is not a digit, so "- 5" gives 0. Values out of range are held at the nearest limit
    // instead of wrapping.
    for (const Row& r : rows)
        EXPECT_EQ(ParseDecimal(r.text), r.value) << r.text;

    CCsvReader csv;
    int value = 42;
    // A field that is present but not a number counts as found and reads as 0. A missing one
    // answers 0 and keeps the old value, so a caller can set a default first.
    EXPECT_EQ(csv.GetFieldInt("x,abc", value, ',', 1), 1);
    EXPECT_EQ(value, 0);
    value = 42;
    EXPECT_EQ(csv.GetFieldInt("x,,3", value, ',', 1), 0);
    EXPECT_EQ(value, 42);
}

TEST(CsvReader, HeaderAndDroppedFields) {
    CCsvReader csv;
    const std::string_view table = "head,er\r\nrow";
    std::array<char, 16> out;
    // Seven characters and the two of the line end make 9. ReadHead stops at the comma instead and
    // returns 5, the position just behind it.
    EXPECT_EQ(csv.SkipLine(table, 0), 9u);
    EXPECT_EQ(csv.ReadHead(table, out, ","), 5u);
    EXPECT_EQ(platform::FieldText(out), "head");
    // Returns where the rest begins: behind "ab," that is 3. Without a delimiter the whole text is
    // dropped and the answer is its length plus one.
    EXPECT_EQ(csv.DropField("ab,cd,ef", out, ','), 3u);
    EXPECT_EQ(platform::FieldText(out), "cd,ef");
    EXPECT_EQ(csv.DropField("abc", out, ','), 4u);
    EXPECT_EQ(platform::FieldText(out), "");
}

TEST(TableScramble, DescrambleUndoesScrambleAndWraps) {
    const std::string key = "\x95\x5C\x88\xC3\x8D\x86";  // only 0x95 takes part
    std::vector<uint8_t> bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<uint8_t>(b));
    // All 256 byte values are used, so every possible wrap is covered.
    std::vector<uint8_t> stored = bytes;
    ScrambleTable(stored, key);
    EXPECT_EQ(stored[0], 0x95);
    EXPECT_EQ(stored[0x6B], 0x00);  // 0x6B + 0x95 wraps to 0
    DescrambleTable(stored, key);
    EXPECT_EQ(stored, bytes);
    ScrambleTable(stored, archive_keys::kTableKey);
    // Makes sure the key changes the bytes at all; otherwise the way back would prove nothing.
    EXPECT_NE(stored, bytes);
    DescrambleTable(stored, archive_keys::kTableKey);
    EXPECT_EQ(stored, bytes);

    // Only a ".lib" at the very end counts, in upper or lower case; a bare "lib" or one in the
    // middle of a path does not.
    EXPECT_TRUE(IsScrambledTableName("system1.lib"));
    EXPECT_TRUE(IsScrambledTableName("SYSTEM2.LIB"));
    EXPECT_FALSE(IsScrambledTableName("variable.csv"));
    EXPECT_FALSE(IsScrambledTableName("lib"));
    EXPECT_FALSE(IsScrambledTableName("a.lib\\b"));
}

}  // namespace
