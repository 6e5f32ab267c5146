/*
 * Pins down the byte layout of a saved message record and the repairs made when one is read back.
 * The tests fill a MessageBuffer, write it to a byte vector, and either look at single offsets or
 * read the bytes into a second buffer. Reading brings damaged values into range instead of
 * failing, while a record that is too short is refused and leaves the buffer as it was.
 */
#include "presentation/message_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/byte_io.h"

namespace {

using namespace message_offsets;

// Reads through the same byte reader as the record itself. At least four bytes must follow the
// offset, because subspan does not check its range.
int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset) {
    ByteReader in(std::span<const uint8_t>(bytes).subspan(offset, 4));
    int32_t value = 0;
    in.ReadI32(value);
    return value;
}

std::vector<uint8_t> Stored(const MessageBuffer& buffer) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    buffer.Write(out);
    return bytes;
}

TEST(MessageBufferTest, FieldsAreStoredAtTheirOffsets) {
    MessageBuffer buffer;
    // Filling element 1 and not element 0 checks the size of an item along with the offsets inside
    // it.
    buffer.glyphs[1] = GlyphItem{{'\x82', '\xa0', 0, 0}, 0, 24, 23, 27, {1, 2, 3}, 1, 7, 10};
    buffer.glyphCount = 2;
    buffer.lineWidth = 1.5f;
    buffer.lineHeight[2] = 33;
    buffer.lineEnd[3] = 2;
    buffer.ruby[1] = RubyEntry{1, 0, 1, {'r', 'b'}, 5, 6, 9};
    buffer.rubyCount = 2;
    buffer.choices[2].active = 1;
    buffer.choices[2].end = 2;
    buffer.choices[2].text[0] = 'c';
    buffer.vertical = 1;
    buffer.speaker[0] = 's';
    buffer.revealed = 2;
    buffer.windowX = 40;
    buffer.windowY = 500;
    buffer.font.pictureName[0] = 'p';
    buffer.font.frameHidden = 0;
    buffer.font.fadeLevel = 128;
    buffer.font.color = {10, 11, 12};
    buffer.font.defaultColor = {13, 14, 15};
    buffer.font.size = 30;
    buffer.font.secondDefaultSize = 31;
    buffer.font.originX = 64;
    buffer.font.originY = 68;
    buffer.font.vertical = 1;
    buffer.font.alignment = 2;

    const std::vector<uint8_t> bytes = Stored(buffer);
    ASSERT_EQ(bytes.size(), MessageBuffer::kRecordSize);
    const size_t glyph = GlyphItem::kSize;
    EXPECT_EQ(bytes[glyph + 0], 0x82);
    EXPECT_EQ(IntAt(bytes, glyph + 8), 24);
    EXPECT_EQ(IntAt(bytes, glyph + 12), 23);
    EXPECT_EQ(IntAt(bytes, glyph + 16), 27);
    EXPECT_EQ(bytes[glyph + 20], 1);
    EXPECT_EQ(bytes[glyph + 22], 3);
    EXPECT_EQ(IntAt(bytes, glyph + 24), 1);
    EXPECT_EQ(IntAt(bytes, glyph + 28), 7);
    EXPECT_EQ(IntAt(bytes, glyph + 32), 10);
    EXPECT_EQ(IntAt(bytes, kGlyphCount), 2);
    float width = 0;
    // Copying the bytes reads the float without a misaligned or wrongly typed access.
    std::memcpy(&width, &bytes[kLineWidth], 4);
    EXPECT_EQ(width, 1.5f);
    // Four bytes an entry: index 2 lies 8 bytes in, and index 3 of the next array 12.
    EXPECT_EQ(IntAt(bytes, kLineHeight + 8), 33);
    EXPECT_EQ(IntAt(bytes, kLineEnd + 12), 2);
    const size_t ruby = kRuby + RubyEntry::kSize;
    EXPECT_EQ(IntAt(bytes, ruby + 8), 1);
    EXPECT_EQ(bytes[ruby + 12], 'r');
    // Three integers take 12 bytes and the text 32, so the next field begins at 44.
    EXPECT_EQ(IntAt(bytes, ruby + 44), 5);
    EXPECT_EQ(IntAt(bytes, ruby + 52), 9);
    EXPECT_EQ(IntAt(bytes, kRubyCount), 2);
    const size_t choice = kChoices + 2 * ChoiceRange::kSize;
    EXPECT_EQ(IntAt(bytes, choice), 1);
    EXPECT_EQ(IntAt(bytes, choice + 8), 2);
    EXPECT_EQ(bytes[choice + 12], 'c');
    EXPECT_EQ(IntAt(bytes, kVertical), 1);
    EXPECT_EQ(bytes[kSpeaker], 's');
    EXPECT_EQ(IntAt(bytes, kRevealed), 2);
    // Plain numbers instead of named constants, so a shift in the layout before this point cannot
    // go unnoticed.
    EXPECT_EQ(IntAt(bytes, 21172), 40);
    EXPECT_EQ(IntAt(bytes, 21176), 500);
    const size_t font = 21180;
    EXPECT_EQ(bytes[font], 'p');
    EXPECT_EQ(IntAt(bytes, font + 32), 0);
    EXPECT_EQ(IntAt(bytes, font + 36), 128);
    EXPECT_EQ(bytes[font + 40], 10);
    // The two colours fill bytes 40 to 45; the next integer starts at 48, which leaves two bytes
    // of padding.
    EXPECT_EQ(bytes[font + 45], 15);
    EXPECT_EQ(IntAt(bytes, font + 48), 30);
    EXPECT_EQ(IntAt(bytes, font + 60), 31);
    EXPECT_EQ(IntAt(bytes, font + 64), 64);
    EXPECT_EQ(IntAt(bytes, font + 68), 68);
    EXPECT_EQ(IntAt(bytes, font + 72), 1);
    EXPECT_EQ(IntAt(bytes, font + 76), 2);

    MessageBuffer back;
    ByteReader in(bytes);
    ASSERT_TRUE(back.Read(in));
    // The values are all within range, so reading must change nothing and a second write gives
    // identical bytes.
    EXPECT_EQ(Stored(back), bytes);
}

TEST(MessageBufferTest, ClearKeepsTheWindowPositionAndFontState) {
    MessageBuffer buffer;
    buffer.glyphCount = 3;
    buffer.glyphs[0].size = 24;
    buffer.speaker[0] = 's';
    buffer.revealed = 3;
    buffer.windowX = 12;
    buffer.windowY = 560;
    buffer.font.size = 30;
    buffer.font.alignment = 1;
    buffer.Clear();

    const std::vector<uint8_t> bytes = Stored(buffer);
    // The cleared part is the front of the record. The window position and the font state lie
    // behind it and keep their values.
    for (size_t i = 0; i < MessageBuffer::kClearedSize; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(buffer.windowX, 12);
    EXPECT_EQ(buffer.windowY, 560);
    EXPECT_EQ(buffer.font.size, 30);
    EXPECT_EQ(buffer.font.alignment, 1);
}

TEST(MessageBufferTest, ARecordFromAFileIsBroughtIntoRange) {
    MessageBuffer damaged;
    damaged.glyphCount = 5000;
    damaged.lineWidth = 1e30f;
    for (GlyphItem& g : damaged.glyphs) {
        g.kind = 99;
        g.size = -4;
        g.line = 77;
        g.fade = 50;
        g.icon = -9;
        g.text = {'\x82', '\xa0', 'x', 'y'};
    }
    damaged.lineEnd[0] = 9999;
    damaged.rubyCount = 100;
    // The end of 500 exceeds even the limit of 400 glyphs. Such a ruby is dropped whole, whereas
    // the choice below with an end of 9000 is cut to 400 and kept.
    damaged.ruby[0] = RubyEntry{1, 3, 500, {}, 0, 0, 0};
    damaged.ruby[1] = RubyEntry{1, 1, 2, {}, 0, 0, 40};
    // The texts are filled to the last byte with no terminator, so reading has to put one in.
    damaged.ruby[1].text.fill('r');
    damaged.choices[0].first = -5;
    damaged.choices[0].end = 9000;
    damaged.choices[0].text.fill('c');
    damaged.speaker.fill('s');
    damaged.revealed = 9999;
    damaged.windowX = -300;
    damaged.windowY = 100000;
    damaged.font.pictureName.fill('p');
    damaged.font.fadeLevel = 900;
    damaged.font.size = 1 << 30;
    damaged.font.alignment = 7;
    const std::vector<uint8_t> bytes = Stored(damaged);

    MessageBuffer buffer;
    ByteReader in(bytes);
    ASSERT_TRUE(buffer.Read(in));
    EXPECT_EQ(buffer.glyphCount, 400);
    // An absurd width falls back to 0 and is not cut to a maximum.
    EXPECT_EQ(buffer.lineWidth, 0.0f);
    const GlyphItem& g = buffer.glyphs[399];
    // Only the upper bound is checked, so a kind of 99 may become any value up to 4.
    EXPECT_LE(g.kind, 4);
    EXPECT_EQ(g.size, 0);
    EXPECT_EQ(g.line, 19);
    EXPECT_EQ(g.fade, 10);
    EXPECT_EQ(g.icon, -1);
    EXPECT_EQ(g.text[2], 0);
    EXPECT_EQ(buffer.lineEnd[0], 400);
    EXPECT_EQ(buffer.rubyCount, 20);
    EXPECT_EQ(buffer.ruby[0].used, 0) << "a ruby past the glyphs is dropped";
    EXPECT_EQ(buffer.ruby[1].used, 1);
    EXPECT_EQ(buffer.ruby[1].text[31], 0);
    EXPECT_EQ(buffer.ruby[1].fade, 10);
    EXPECT_EQ(buffer.choices[0].first, 0);
    EXPECT_EQ(buffer.choices[0].end, 400);
    EXPECT_EQ(buffer.choices[0].text[259], 0);
    EXPECT_EQ(buffer.speaker[31], 0);
    // Limited by the number of glyphs, after that number itself was cut from 5000 to 400.
    EXPECT_EQ(buffer.revealed, 400);
    EXPECT_EQ(buffer.windowX, 0);
    // The last row of a screen 768 pixels high.
    EXPECT_EQ(buffer.windowY, 767);
    EXPECT_EQ(buffer.font.pictureName[31], 0);
    EXPECT_EQ(buffer.font.fadeLevel, 255);
    EXPECT_EQ(buffer.font.size, 256);
    EXPECT_EQ(buffer.font.alignment, 2);
}

TEST(MessageBufferTest, AShortRecordIsNotRead) {
    // One byte short and filled with 0xFF, so a read that stored fields before noticing the
    // missing byte would overwrite the 7.
    const std::vector<uint8_t> bytes(MessageBuffer::kRecordSize - 1, 0xFF);
    MessageBuffer buffer;
    buffer.glyphCount = 7;
    ByteReader in(bytes);
    EXPECT_FALSE(buffer.Read(in));
    EXPECT_EQ(buffer.glyphCount, 7);
}

}  // namespace
