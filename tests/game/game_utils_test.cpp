/*
 * Runs the game's free helpers on tables of inputs and expected results: path splitting, a
 * rectangle hit test, number and date texts, and a grey conversion of raw pixels. Japanese texts
 * pass through Sjis first, because the helpers work on code page 932 bytes while the literals are
 * UTF-8. PaddedSurface gives the grey tests rows wider than their pixels, so that a write past a
 * row's last pixel shows. The date test changes the process's time zone and has to put it back at
 * its end.
 */
#include "game/game_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/pixel_format.h"
#include "platform/text.h"

namespace {

std::string Sjis(const char* utf8) {
    return platform::Utf8ToCp932(utf8);
}

TEST(GameUtilsTest, FileNamesAndExtensionsOfShiftJisPaths) {
    struct Row {
        std::string path, name, extension;
    };
    const std::vector<Row> rows = {
        {"save\\save1.sav", "save1.sav", "sav"},
        {"C:\\game\\gra\\bg01.BMP", "bg01.BMP", "BMP"},
        {"C:bg.png", "bg.png", "png"},
        {"movie/op.mpg", "op.mpg", "mpg"},
        {"noext", "noext", ""},
        {"dir.d\\file", "file", ""},
        {"table.tar.lib", "table.tar.lib", "lib"},
        // "表" ends in 0x5C, which must not count as a folder separator.
        {Sjis("表.bmp"), Sjis("表.bmp"), "bmp"},
        {Sjis("フォルダ\\表.csv"), Sjis("表.csv"), "csv"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(game::FileNameOf(row.path), row.name) << row.path;
        EXPECT_EQ(game::ExtensionOf(row.path), row.extension) << row.path;
    }
    // Case is ignored and the last extension alone counts. A bare "lib" has no dot and so no
    // extension to match.
    EXPECT_TRUE(game::HasExtension("system1.LIB", "lib"));
    EXPECT_FALSE(game::HasExtension("system1.lib.csv", "lib"));
    EXPECT_FALSE(game::HasExtension("lib", "lib"));
}

TEST(GameUtilsTest, PointInRectCountsBothFarEdgesAsInside) {
    struct Row {
        int x, y;
        bool inside;
    };
    // The rectangle at (10, 20), 30 x 40.
    const std::vector<Row> rows = {
        {10, 20, true},  {40, 60, true},  {25, 40, true},  {9, 20, false},
        {10, 19, false}, {41, 60, false}, {40, 61, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(game::PointInRect(row.x, row.y, 10, 20, 30, 40), row.inside)
            << row.x << "," << row.y;
    // The far edge, INT_MAX - 5 + 10, does not fit an int; a sum that wrapped to a negative number
    // would put the point outside.
    EXPECT_TRUE(game::PointInRect(INT_MAX, 0, INT_MAX - 5, 0, 10, 0));
}

TEST(GameUtilsTest, FormatNumberInHalfAndFullWidth) {
    struct Row {
        int value;
        bool fullWidth, separators;
        std::string text;
    };
    // INT_MIN has no positive counterpart in an int, so its digits cannot come from negating the
    // value as an int. 999 and 1000 mark where the first separator appears.
    const std::vector<Row> rows = {
        {-1234567, false, false, "-1234567"},
        {-1234567, false, true, "-1,234,567"},
        {INT_MIN, false, false, "-2147483648"},
        {INT_MIN, false, true, "-2,147,483,648"},
        {INT_MAX, false, true, "2,147,483,647"},
        {0, false, true, "0"},
        {999, false, true, "999"},
        {1000, false, true, "1,000"},
        {100000, false, true, "100,000"},
        {1234, true, true, Sjis("１，２３４")},
        {-90, true, false, Sjis("－９０")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(game::FormatNumber(row.value, row.fullWidth, row.separators), row.text)
            << row.value;
}

TEST(GameUtilsTest, ArchiveDateShowsTheWeekdayKanji) {
    const char* oldTz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned. From here on oldTz is
    // just a null test that tells a set zone from an unset one.
    const std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();

    std::tm sunday{};
    sunday.tm_year = 2024 - 1900;
    sunday.tm_mon = 0;
    sunday.tm_mday = 7;
    sunday.tm_hour = 9;
    sunday.tm_min = 5;
    // timegm reads the fields as UTC, and the zone set above makes local time agree with them.
    // Without it the expected hour would depend on the machine.
    const std::time_t t = ::timegm(&sunday);
    EXPECT_EQ(game::FormatArchiveDate(t), Sjis("2024/ 1/ 7(日) 09:05"));
    // Six days and 14 hours after Sunday the 7th, 09:05, is Saturday the 13th, 23:05.
    EXPECT_EQ(game::FormatArchiveDate(t + 6 * 86400 + 3600 * 14), Sjis("2024/ 1/13(土) 23:05"));
    EXPECT_EQ(game::FormatArchiveDate(std::nullopt), Sjis("ファイル実行"));

    std::tm local{};
    ::gmtime_r(&t, &local);
    EXPECT_EQ(game::FormatDateTime(local), "2024/01/07 09:05");

    if (oldTz) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

// A 3 x 2 picture of one colour, each row followed by padding that must survive.
struct PaddedSurface {
    static constexpr int kWidth = 3, kHeight = 2, kPadding = 5;
    int bytes, pitch;
    std::vector<uint8_t> memory;

    // The pitch comes to 11, 14 or 17 bytes for two, three or four bytes per pixel. The buffer is
    // filled with 0xEE first and the pixels are laid over it, which leaves the mark in the
    // padding.
    PaddedSurface(int bytesPerPixel, const uint8_t* pixelBytes)
        : bytes(bytesPerPixel), pitch(kWidth * bytesPerPixel + kPadding) {
        memory.assign(static_cast<size_t>(pitch) * kHeight, 0xEE);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                std::memcpy(At(x, y), pixelBytes, bytes);
    }
    uint8_t* At(int x, int y) { return memory.data() + y * pitch + x * bytes; }
    bool PaddingIntact() const {
        for (int y = 0; y < kHeight; ++y)
            for (int i = kWidth * bytes; i < pitch; ++i)
                if (memory[y * pitch + i] != 0xEE)
                    return false;
        return true;
    }
};

TEST(GameUtilsTest, GrayscaleAveragesTheWidenedChannelsInEveryFormat) {
    // The colour (200, 100, 30) in each format.
    const uint16_t in555 = pixel::Format555::Pack({200, 100, 30});  // widens to 200, 96, 24
    const uint16_t in565 = pixel::Format565::Pack({200, 100, 30});  // widens to 200, 100, 24
    const uint8_t in888[3] = {30, 100, 200};
    const uint8_t in8888[4] = {30, 100, 200, 0xAA};
    struct Row {
        int code, bytes;
        const void* input;
        std::vector<uint8_t> expected;
    };
    // The average is taken after widening: (200 + 96 + 24) / 3 = 106 for 555 and (200 + 100 + 24)
    // / 3 = 108 for 565.
    const uint16_t grey555 = 13 << 10 | 13 << 5 | 13;  // 106 >> 3 in each channel
    const uint16_t grey565 = 13 << 11 | 27 << 5 | 13;  // 108 >> 3, 108 >> 2, 108 >> 3
    // The 16-bit results are listed low byte first, as a little-endian machine stores them. In
    // 8888 the fourth byte comes out as 0 although 0xAA went in.
    const std::vector<Row> rows = {
        {555, 2, &in555, {uint8_t(grey555 & 0xFF), uint8_t(grey555 >> 8)}},
        {565, 2, &in565, {uint8_t(grey565 & 0xFF), uint8_t(grey565 >> 8)}},
        {888, 3, in888, {110, 110, 110}},
        {8888, 4, in8888, {110, 110, 110, 0}},
    };
    for (const Row& row : rows) {
        PaddedSurface surface(row.bytes, static_cast<const uint8_t*>(row.input));
        ASSERT_TRUE(game::GrayscalePixels(surface.memory.data(), PaddedSurface::kWidth,
                                          PaddedSurface::kHeight, surface.pitch, row.code));
        for (int y = 0; y < PaddedSurface::kHeight; ++y)
            for (int x = 0; x < PaddedSurface::kWidth; ++x)
                EXPECT_EQ(std::vector<uint8_t>(surface.At(x, y), surface.At(x, y) + row.bytes),
                          row.expected)
                    << row.code << " at " << x << "," << y;
        EXPECT_TRUE(surface.PaddingIntact()) << row.code;
    }
}

TEST(GameUtilsTest, GrayscaleLeavesOtherFormatsAlone) {
    const uint8_t colour[3] = {30, 100, 200};
    // 24 is refused although the buffer holds three bytes per pixel. The comparison below covers
    // the padding too.
    for (int code : {0, 24, 1234}) {
        PaddedSurface surface(3, colour);
        const std::vector<uint8_t> before = surface.memory;
        EXPECT_FALSE(game::GrayscalePixels(surface.memory.data(), 3, 2, surface.pitch, code));
        EXPECT_EQ(surface.memory, before) << code;
    }
}

}  // namespace
