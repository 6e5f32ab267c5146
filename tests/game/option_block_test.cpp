/*
 * Pins the byte layout of the option block, the values a reset leaves in it, and the limits put on
 * values that come from a file. The tests write a block into a byte vector and check the bytes by
 * offset, so a moved field shows up even when Write and Read still agree with each other.
 */
#include "game/option_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/byte_io.h"

namespace {

// Puts four bytes together, lowest first: 78 56 34 12 gives 0x12345678. The shifting is done
// unsigned, and the cast at the end turns FB FF FF FF back into -5.
int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | bytes[offset + i];
    return static_cast<int32_t>(v);
}

std::vector<uint8_t> Bytes(const OptionBlock& block) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    block.Write(out);
    return bytes;
}

TEST(OptionBlock, DefaultsStandAtTheirOffsets) {
    OptionBlock block;
    block.skipMode = 1;  // the zero-filled start is reset with the rest
    block.Reset();
    const std::vector<uint8_t> bytes = Bytes(block);
    ASSERT_EQ(bytes.size(), OptionBlock::kSize);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 16),
              (std::vector<uint8_t>{119, 119, 119, 190, 255, 255, 255, 0, 0, 160, 0, 0}));
    struct Row {
        size_t offset;
        int32_t value;
    } rows[] = {{0, 1},   {16, 0},  {20, 0},   {24, 0},   {28, 1},   {32, 0},   {36, 1},
                {40, 0},  {44, 0},  {48, 0},   {52, 1},   {56, 0},   {60, 0},   {64, 0},
                {68, 0},  {72, 8},  {76, 8},   {80, 9},   {84, 7},   {88, 10},  {92, 8},
                {96, 0},  {100, 0}, {104, 1},  {108, 1},  {112, 1},  {116, 0},  {120, 0},
                {124, 1}, {128, 1}, {132, 10}, {136, 10}, {140, 10}, {144, 10}, {148, 10},
                {152, 0}, {156, 0}, {160, 0},  {164, 0},  {168, 0},  {172, 8},  {176, 1}};
    for (const Row& r : rows)
        EXPECT_EQ(IntAt(bytes, r.offset), r.value) << "offset " << r.offset;
}

TEST(OptionBlock, EveryFieldHasItsOwnPlace) {
    OptionBlock block;
    block.windowOpacity = 0xAB;
    block.readTextColor = {1, 2, 3};
    block.autoStamp = 0x12345678;
    block.lastSaveSlot = 7;
    block.requestAuto = 5;
    block.voiceVolumes[4] = 3;
    block.voiceMutes[0] = 1;
    block.stopVoicesOnAdvance = 0;
    const std::vector<uint8_t> bytes = Bytes(block);
    EXPECT_EQ(bytes[7], 0xAB);
    EXPECT_EQ(bytes[11], 1);
    EXPECT_EQ(bytes[13], 3);
    EXPECT_EQ(IntAt(bytes, 24), 0x12345678);
    EXPECT_EQ(IntAt(bytes, 100), 7);
    EXPECT_EQ(IntAt(bytes, 120), 5);
    EXPECT_EQ(IntAt(bytes, 148), 3);
    EXPECT_EQ(IntAt(bytes, 152), 1);
    EXPECT_EQ(IntAt(bytes, 176), 0);

    OptionBlock back;
    ByteReader in(bytes);
    // Read hands back the numbers as stored: the 5 in requestAuto survives the round trip.
    // Bringing values into range is a separate step, ClampFromFile.
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(Bytes(back), bytes);
    EXPECT_EQ(in.Remaining(), 0u);

    // One byte short of the 180 a block takes. Read refuses it and the block keeps its defaults,
    // so a truncated file cannot leave it half filled.
    ByteReader shortInput(std::span<const uint8_t>(bytes.data(), 179));
    OptionBlock untouched;
    EXPECT_FALSE(untouched.Read(shortInput));
    EXPECT_EQ(Bytes(untouched), Bytes(OptionBlock{}));
}

TEST(OptionBlock, ValuesFromAFileAreBroughtIntoRange) {
    OptionBlock block;
    block.readColorOn = 7;
    block.rightClickAction = -1;
    block.messageSpeed = 99;
    // One above this field's top of 9, while messageSpeed may reach 10: the limits differ from
    // field to field.
    block.masterVolume = 10;
    block.voiceVolumes[2] = -4;
    block.voiceMutes[3] = 2;
    block.lastSavePage = 12;
    block.lastSaveSlot = -3;
    // Both requests hold a plausible 1 and still come out as 0: they are dropped, not merely
    // limited.
    block.requestSkip = 1;
    block.requestAuto = 1;
    block.autoStamp = -5;    // a clock value: any
    block.movieOption = 42;  // kept as it is
    block.ClampFromFile();
    EXPECT_EQ(block.readColorOn, 1);
    EXPECT_EQ(block.rightClickAction, 0);
    EXPECT_EQ(block.messageSpeed, 10);
    EXPECT_EQ(block.masterVolume, 9);
    EXPECT_EQ(block.voiceVolumes[2], 0);
    EXPECT_EQ(block.voiceMutes[3], 1);
    EXPECT_EQ(block.lastSavePage, 9);
    EXPECT_EQ(block.lastSaveSlot, 0);
    EXPECT_EQ(block.requestSkip, 0);
    EXPECT_EQ(block.requestAuto, 0);
    EXPECT_EQ(block.autoStamp, -5);
    EXPECT_EQ(block.movieOption, 42);
}

}  // namespace
