// The saved game's file: where its blocks lie, the excerpt, and the refusal of damaged files.

#include "scene/save_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/byte_io.h"
#include "platform/text.h"

namespace {

using namespace save_data;

// A record that Read accepts, with values other than the defaults in the blocks the tests look at.
// Its ten slots and five zooms match the calls to LayoutFor, and its three numbers and two strings
// enter the expected file size.
SaveRecord BusyRecord() {
    SaveRecord r;
    r.slots.resize(10);
    r.zooms.resize(5);
    for (size_t n = 0; n < r.slots.size(); ++n)
        r.slots[n].z = static_cast<int>(n);
    r.nums.resize(3);
    r.strs.resize(2);
    platform::CopyBounded(r.script, "main.txt");
    r.position = 12;
    r.cursor = 4;
    r.currentWindow = 2;
    r.slots[3].kind = ImageSlot::kAnimation;
    platform::CopyBounded(r.slots[3].name, "walk.csv");
    r.weather.snow[WeatherRecord::kOn] = 1;
    platform::CopyBounded(r.movie.path, "movie\\op.mpg");
    return r;
}

// The caller must keep `at` inside the bytes, because subspan does not check it.
int32_t IntAt(const std::vector<uint8_t>& bytes, size_t at) {
    int32_t v = 0;
    ByteReader in(std::span<const uint8_t>(bytes).subspan(at));
    in.ReadI32(v);
    return v;
}

// Writes the low byte first. The value is made unsigned before the shift, so negative ones split
// into plain bytes: -5 becomes FB FF FF FF.
void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k)
        bytes[at + static_cast<size_t>(k)] =
            static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
}

TEST(SaveData, TheBlocksOfAFileWithTenSlotsLieWhereTheFileFormatPutsThem) {
    const std::vector<uint8_t> bytes = Write(BusyRecord());
    EXPECT_EQ(IntAt(bytes, kPosition), 12);
    EXPECT_EQ(IntAt(bytes, kChoiceBlock + 4), 4);  // the cursor behind the list's active flag
    EXPECT_EQ(IntAt(bytes, kCurrentWindow), 2);
    EXPECT_EQ(IntAt(bytes, kSlotCount), 10);
    // Written as literal numbers, since a check built from the constants would move along with
    // them. The ten slots account for the 11080 bytes between this offset and the zoom count.
    EXPECT_EQ(kSlots, 149104u);
    const VariableLayout layout = LayoutFor(10, 5);
    EXPECT_EQ(layout.zoomCount, 160184u);
    EXPECT_EQ(IntAt(bytes, layout.zoomCount), 5);
    EXPECT_EQ(IntAt(bytes, kSlots + 3 * kSlotSize + 820), ImageSlot::kAnimation);  // kind
    EXPECT_EQ(IntAt(bytes, layout.channelCount), CSceneSound::kChannelCount);
    EXPECT_EQ(IntAt(bytes, layout.weather + 20), 1);  // snow's on flag
    EXPECT_EQ(IntAt(bytes, layout.variableCounts), 3);
    EXPECT_EQ(IntAt(bytes, layout.variableCounts + 4), 2);
    // The two four-byte counts make up the 8; the numbers, the strings and a tail of fixed size
    // follow without gaps.
    EXPECT_EQ(bytes.size(),
              layout.variableCounts + 8 + 3 * kNumVariableSize + 2 * kStrVariableSize + kTailSize);
    // The movie block ends the file and has its path 8 bytes in. The 13 bytes are the 12
    // characters and their zero byte.
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - kMovieSize + 8, "movie\\op.mpg", 13), 0);

    SaveRecord back;
    std::string fault;
    ASSERT_TRUE(Read(bytes, back, fault)) << fault;
    // Comparing bytes also covers the fields that have no check of their own above.
    EXPECT_EQ(Write(back), bytes);
}

TEST(SaveData, ADamagedFileIsRefusedAndNamesWhatWasWrong) {
    const std::vector<uint8_t> good = Write(BusyRecord());
    const VariableLayout layout = LayoutFor(10, 5);
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // Several values lie just past what the good file holds or allows: window 3 where 2 passes,
    // cursor 5 where 4 passes, z 10 with slots 0 to 9. A number count of 4 claims one more
    // variable than the file has bytes for, and the huge string count must be refused without its
    // size overflowing.
    const Case cases[] = {
        {"call stack", kCallStack, CallStack::kDepth + 1},
        {"call stack", kCallStack, -1},
        {"script position", kPosition, -5},
        {"choice cursor", kChoiceBlock + 4, 5},
        {"choice cursor", kChoiceBlock + 4, -2},
        {"current window", kCurrentWindow, 3},
        {"slot count", kSlotCount, 100000},
        {"slot count", kSlotCount, -1},
        {"slot kind", kSlots + 3 * kSlotSize + 820, 2},
        {"slot order", kSlots + 3 * kSlotSize + 832, 10},
        {"zoom count", layout.zoomCount, 17},
        {"channel count", layout.channelCount, 8},
        {"variable counts", layout.variableCounts, 4},
        {"variable counts", layout.variableCounts + 4, 0x7fffffff},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so that one field at a time is wrong.
        std::vector<uint8_t> bytes = good;
        PutInt(bytes, c.at, c.value);
        SaveRecord r;
        std::string fault;
        EXPECT_FALSE(Read(bytes, r, fault)) << c.what << " " << c.value;
        // The message must name the block, which shows that the file was refused for the intended
        // reason and not for a later one.
        EXPECT_NE(fault.find(c.what), std::string::npos) << fault;
    }
    // The length must match exactly: an empty file, one cut at a block's start, one a byte short
    // and one with an extra zero byte are all refused.
    for (size_t size : {size_t{0}, kThumbnailSize, kSlots, good.size() - 1, good.size() + 1}) {
        std::vector<uint8_t> bytes = good;
        bytes.resize(size);
        SaveRecord r;
        std::string fault;
        EXPECT_FALSE(Read(bytes, r, fault)) << size;
    }
}

TEST(SaveData, TextsFromAFileComeBackTerminated) {
    SaveRecord r = BusyRecord();
    std::vector<uint8_t> bytes = Write(r);
    // Fills the title and the first slot's name to their last byte, leaving no zero byte to end
    // them.
    std::memset(bytes.data() + kTitle, 'A', kTitleSize);
    std::memset(bytes.data() + kSlots, 'B', 260);
    SaveRecord back;
    std::string fault;
    ASSERT_TRUE(Read(bytes, back, fault)) << fault;
    // Reading gives up the last byte of each field for the terminator, so 260 bytes of name come
    // back as 259.
    EXPECT_EQ(platform::FieldText(back.title).size(), kTitleSize - 1);
    EXPECT_EQ(platform::FieldText(back.slots[0].name).size(), 259u);
}

TEST(SaveData, TheExcerptOfALongTextUnderALongSpeakerEndsInAZeroByte) {
    MessageBuffer window;
    // A 40-byte name is kept cut to 31 bytes.
    platform::CopyBounded(window.speaker, std::string(40, 'N'));
    window.glyphCount = message::kMaxGlyphs;
    for (int i = 0; i < message::kMaxGlyphs; ++i) {
        GlyphItem& g = window.glyphs[static_cast<size_t>(i)];
        // Every tenth glyph ends a row, which leaves nine glyphs of text in each.
        g.kind = i % 10 == 9 ? message::kBreak : message::kSingleByte;
        if (i == 5)
            g.kind = message::kIcon;  // carries no text
        // Breaks and the icon get the letter too, so the excerpt has to go by the kind and not by
        // the text.
        g.text = {'a', 0, 0, 0};
    }
    const std::array<char, kExcerptSize> excerpt = MakeExcerpt(window);
    EXPECT_EQ(excerpt.back(), '\0');
    const std::string_view text = platform::FieldText(excerpt);
    // The window holds more text than fits, so the excerpt is cut one byte short of the field to
    // leave room for the zero byte.
    EXPECT_EQ(text.size(), kExcerptSize - 1);
    // Glyph 5 is an icon, 9 and 19 are breaks.
    const std::string start =
        "\x81\x79" + std::string(31, 'N') + "\x81\x7a\r\n" + "aaaaaaaa\r\n" + "aaaaaaaaa\r\n";
    // The first row has glyphs 0 to 8 without the icon, which makes eight letters; the second has
    // 10 to 18, which makes nine.
    EXPECT_EQ(text.substr(0, start.size()), start);
}

}  // namespace

namespace {

// The save screen shows four lines of the excerpt and stops at its first zero byte: what lies
// behind it, or in a field a damaged file filled to its end, is never shown.
TEST(SaveData, TheScreensExcerptIsFourLinesAndStopsAtTheZeroByte) {
    // The field starts out zeroed and the copy is capped at its size, so a short sample is
    // followed by zero bytes.
    const auto excerptOf = [](std::string_view bytes) {
        std::array<char, kExcerptSize> field{};
        std::memcpy(field.data(), bytes.data(), std::min(bytes.size(), field.size()));
        return field;
    };
    // A line keeps its line end, and a fourth line without one is returned as it stands. The
    // sample with a zero byte is given its length, because a plain literal would end at that byte.
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"one", "one"},
        {"a\r\nb\r\nc\r\nd\r\ne\r\nf", "a\r\nb\r\nc\r\nd\r\n"},
        {"a\r\nb\r\nc\r\nd", "a\r\nb\r\nc\r\nd"},
        {std::string("a\r\nb\0c\r\nd\r\ne\r\n", 13), "a\r\nb"},
        {"\x81\x79N\x81\x7a\r\n\x82\xa0", "\x81\x79N\x81\x7a\r\n\x82\xa0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExcerptLines(excerptOf(c.bytes), 4), c.shown) << c.bytes;

    // A field with no zero byte at all ends at its own end.
    std::array<char, kExcerptSize> full;
    // There are no line ends either, so the field's size alone stops the search.
    full.fill('x');
    EXPECT_EQ(ExcerptLines(full, 4).size(), kExcerptSize);
}

TEST(SaveData, TheScreensDateReadsTheBrokenDownTimeAndSurvivesOddFields) {
    // Seconds, minutes, hours, day, month from 0, years from 1900, ...
    EXPECT_EQ(FormatSaveTime({5, 4, 3, 2, 0, 126, 0, 0, 0}), "2026/01/02 03:04:05");
    // Year 99 gives 1999 and month 11 gives 12.
    EXPECT_EQ(FormatSaveTime({59, 59, 23, 31, 11, 99, 0, 0, 0}), "1999/12/31 23:59:59");
    // Adding 1 to the month and 1900 to the year goes past the int32 range here, so the sums need
    // a wider type. The result is also far longer than the usual 19 characters and must come back
    // whole.
    const std::string odd = FormatSaveTime(
        {INT32_MIN, INT32_MAX, -1, 0, INT32_MAX, INT32_MAX, 0, 0, 0});
    EXPECT_EQ(odd, "2147485547/2147483648/00 -1:2147483647:-2147483648");
}

}  // namespace
