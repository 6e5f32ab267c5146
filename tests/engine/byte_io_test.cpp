/*
 * Writes fields of several widths into a byte vector with ByteWriter and takes them back in the
 * same order with ByteReader, checking the exact bytes in between. A second test asks for more
 * bytes than are left and expects a failure that changes neither the output nor the position, so a
 * shorter read can still follow.
 */
#include "engine/byte_io.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ByteIo, FieldsAreLittleEndianBothWays) {
    std::vector<uint8_t> bytes = {0x07};
    ByteWriter out(bytes);  // appends behind what is there
    out.WriteU16(0xA1B2);
    out.WriteU32(0xC1D2E3F4);
    out.WriteI32(-2);
    out.WriteBytes("ok", 2);
    out.WriteZeros(2);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x07, 0xB2, 0xA1, 0xF4, 0xE3, 0xD2, 0xC1, 0xFE, 0xFF,
                                           0xFF, 0xFF, 'o', 'k', 0, 0}));
    // The count includes the byte that was there before: 1 + 14.
    EXPECT_EQ(out.Size(), bytes.size());

    ByteReader in(bytes);
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    char text[2];
    ASSERT_TRUE(in.ReadU8(u8) && in.ReadU16(u16) && in.ReadU32(u32) && in.ReadI32(i32) &&
                in.ReadBytes(text, 2));
    EXPECT_EQ(u8, 0x07);
    EXPECT_EQ(u16, 0xA1B2);
    EXPECT_EQ(u32, 0xC1D2E3F4u);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(std::string(text, 2), "ok");
    EXPECT_EQ(in.Remaining(), 2u);
}

TEST(ByteIo, ShortReadReadsNothingAndKeepsThePosition) {
    const std::vector<uint8_t> bytes = {1, 2, 3};
    ByteReader in(bytes);
    ASSERT_TRUE(in.Skip(1));
    uint32_t u32 = 99;
    uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_FALSE(in.ReadU32(u32));
    EXPECT_FALSE(in.ReadBytes(buffer, 4));
    // Two bytes are left after position 1, one too few.
    EXPECT_FALSE(in.Skip(3));
    EXPECT_EQ(u32, 99u);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(in.Position(), 1u);
    uint16_t u16 = 0;
    EXPECT_TRUE(in.ReadU16(u16));
    EXPECT_EQ(u16, 0x0302);
    uint8_t u8 = 0;
    EXPECT_FALSE(in.ReadU8(u8));
}

}  // namespace
