#include "platform/text.h"

#include <gtest/gtest.h>

#include <array>

namespace platform {
namespace {

TEST(Cp932Text, LeadBytesFollowCp932NotTheLocale) {
    struct Row {
        uint8_t byte;
        bool lead;
    } rows[] = {{0x80, false}, {0x81, true}, {0x9F, true},  {0xA0, false}, {0xDF, false},
                {0xE0, true},  {0xFC, true}, {0xFD, false}, {0x5C, false}, {0x41, false}};
    for (const Row& r : rows)
        EXPECT_EQ(IsLeadByte(r.byte), r.lead) << int(r.byte);
}

TEST(Cp932Text, TitleRoundTripsThroughCp932) {
    // The wave dash exists only in CP932's mapping (81 60 is U+FF5E there).
    const std::string utf8 = "ヴェルモラ　～Glimvale～";
    const std::string cp932 = Utf8ToCp932(utf8);
    EXPECT_EQ(cp932.substr(0, 2), "\x83\x94");
    EXPECT_EQ(cp932.substr(10, 2), "\x81\x40");  // full-width blank
    EXPECT_EQ(cp932.substr(12, 2), "\x81\x60");
    EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
}

TEST(Cp932Text, BrokenBytesBecomeQuestionMarks) {
    EXPECT_EQ(Cp932ToUtf8(std::string("a\x81", 2)), "a?");
    EXPECT_EQ(Utf8ToCp932("x\xE3\x81"), "x?");
}

TEST(Cp932Text, CaseFoldLeavesTrailBytesAlone) {
    // "ア" is 83 41 and "ヂ" is 83 61: the trail bytes look like 'A' and 'a'.
    EXPECT_FALSE(EqualsNoCase("\x83\x41", "\x83\x61"));
    EXPECT_TRUE(EqualsNoCase("Title.TXT", "title.txt"));
    EXPECT_EQ(FoldCase("AB\x83\x41Z"), "ab\x83\x41z");
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(CompareNoCase("abcd", "ABC"), 0);
}

TEST(Cp932Text, BoundedCopyCutsAtCharacterBoundaryAndTerminates) {
    std::array<char, 4> field;
    field.fill('x');
    // "aア" fits (3 bytes); "abア" would need 4 text bytes and the terminator.
    EXPECT_EQ(CopyBounded(field, "a\x83\x41"), 3u);
    EXPECT_EQ(FieldText(field), "a\x83\x41");
    EXPECT_EQ(CopyBounded(field, "ab\x83\x41"), 2u);
    EXPECT_EQ(FieldText(field), "ab");
    EXPECT_EQ(field[3], '\0');
    const char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ(FieldText(unterminated, 3), "abc");
}

}  // namespace
}  // namespace platform
