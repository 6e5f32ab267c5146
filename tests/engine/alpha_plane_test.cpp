/*
 * Checks a plane of one byte per pixel: creation, filling, clipped copies between planes, and
 * saving as a picture. The tests make planes of a few pixels, run an operation and mostly compare
 * the whole plane through Bytes, so a write outside the intended rectangle shows as well.
 * Operations return 0 when done and another number when refused, and several tests also check that
 * a refusal left the pixels alone.
 */
#include "engine/alpha_plane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/dib.h"
#include "tests/platform/temp_folder.h"

namespace {

// The plane must already be created, since CopyFrom refuses one that is not. A failed ASSERT here
// leaves only this helper; the calling test goes on.
void FillPlane(CAlphaPlane& plane, std::initializer_list<uint8_t> bytes) {
    ASSERT_EQ(plane.CopyFrom(std::data(bytes), bytes.size()), 0);
}

// Rows lie one width apart with no padding, so width x height bytes are the whole picture; the
// spare rows after it are left out.
std::vector<uint8_t> Bytes(const CAlphaPlane& plane) {
    return std::vector<uint8_t>(plane.GetData(),
                                plane.GetData() + plane.GetWidth() * plane.GetHeight());
}

TEST(AlphaPlane, CreateKeepsAnExistingPlaneAndAlignsItsData) {
    CAlphaPlane plane;
    EXPECT_EQ(plane.GetRow(0), nullptr);
    ASSERT_EQ(plane.Create(3, 2), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(plane.GetData()) % 8, 0u);
    EXPECT_EQ(plane.GetRow(1), plane.GetData() + 3);
    plane.Fill(9);
    // A second Create is refused and keeps the old size and pixels; a new size needs Destroy
    // first.
    EXPECT_EQ(plane.Create(5, 5), 1);
    EXPECT_EQ(plane.GetWidth(), 3);
    EXPECT_EQ(Bytes(plane), std::vector<uint8_t>(6, 9));
    // The spare rows below the plane stay zero.
    EXPECT_EQ(plane.GetData()[6], 0);
    // The plane is 3 x 2, so offsets 6 to 11 are two further rows of 3, which Fill(9) must not
    // reach.
    EXPECT_EQ(plane.GetData()[11], 0);
    EXPECT_EQ(plane.Destroy(), 0);
    EXPECT_EQ(plane.Destroy(), 0);
    EXPECT_FALSE(plane.IsCreated());
}

TEST(AlphaPlane, CopyFromChecksTheLength) {
    CAlphaPlane plane;
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    // A missing plane is reported before the length is looked at: 1 here, although 6 bytes would
    // fit the plane made below.
    EXPECT_EQ(plane.CopyFrom(bytes, 6), 1);
    ASSERT_EQ(plane.Create(3, 2), 0);
    EXPECT_EQ(plane.CopyFrom(bytes, 5), 2);
    EXPECT_EQ(plane.CopyFrom(bytes, 6), 0);
    EXPECT_EQ(Bytes(plane), std::vector<uint8_t>(bytes, bytes + 6));
}

TEST(AlphaPlane, CreateFromBottomUpAndFromRgb) {
    const uint8_t bottomUp[6] = {1, 2, 3, 4, 5, 6};
    CAlphaPlane a;
    ASSERT_EQ(a.CreateFromBottomUp(3, 2, bottomUp), 0);
    // The input's first row is the picture's bottom one, so 1, 2, 3 ends up in the last row.
    EXPECT_EQ(Bytes(a), (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
    // Two pixels take 6 bytes and the rows start 8 apart, so 2 bytes are skipped; the last row
    // needs no padding, which makes 8 + 6 = 14. The first byte of each pixel becomes the plane's
    // value, and the row order is kept.
    const uint8_t rgb[14] = {10, 0, 0, 20, 0, 0, /*padding*/ 99, 99, 30, 0, 0, 40, 0, 0};
    CAlphaPlane b;
    ASSERT_EQ(b.CreateFromRGB(rgb, 2, 2, 8), 0);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{10, 20, 30, 40}));
}

TEST(AlphaPlane, FillRectClipsAndRefusesWhatLiesOutside) {
    CAlphaPlane plane;
    ASSERT_EQ(plane.Create(4, 3), 0);
    EXPECT_EQ(plane.FillRect(4, 0, 2, 2, 7), 1);
    // The rectangle covers -5 to -1 both ways and ends just short of pixel 0, so nothing is left
    // to fill.
    EXPECT_EQ(plane.FillRect(-5, -5, 5, 5, 7), 1);
    EXPECT_EQ(Bytes(plane), std::vector<uint8_t>(12, 0));
    // Columns -1 to 1 are cut to 0 and 1, rows 1 to 5 to 1 and 2.
    EXPECT_EQ(plane.FillRect(-1, 1, 3, 5, 7), 0);
    EXPECT_EQ(Bytes(plane), (std::vector<uint8_t>{0, 0, 0, 0, 7, 7, 0, 0, 7, 7, 0, 0}));
}

TEST(AlphaPlane, SaturatingAddInTheBodyAndTheTail) {
    // Widths 4 and 7: the first rows run in whole groups of four, the second with a tail of 3.
    for (int w : {4, 7}) {
        CAlphaPlane dst, src;
        ASSERT_EQ(dst.Create(w, 1), 0);
        ASSERT_EQ(src.Create(w, 1), 0);
        const uint8_t d[7] = {200, 200, 100, 0, 200, 200, 100};
        const uint8_t s[7] = {56, 55, 100, 255, 56, 55, 100};
        dst.CopyFrom(d, w);
        src.CopyFrom(s, w);
        // Mode 1 adds and stops at 255: 200 + 56 = 256 would wrap to 0 in a byte, while 200 + 55
        // reaches 255 exactly. The last three pairs repeat the first three, so the tail must agree
        // with the body.
        EXPECT_EQ(dst.Blt(0, 0, w, 1, src, 0, 0, 1), 0);
        const std::vector<uint8_t> want = {255, 255, 200, 255, 255, 255, 200};
        EXPECT_EQ(Bytes(dst), std::vector<uint8_t>(want.begin(), want.begin() + w)) << w;
    }
}

TEST(AlphaPlane, BltResultsAndClipping) {
    CAlphaPlane dst, src, empty;
    ASSERT_EQ(dst.Create(3, 3), 0);
    ASSERT_EQ(src.Create(2, 2), 0);
    FillPlane(src, {1, 2, 3, 4});
    // The codes tell the causes apart: 2 for a missing destination, 3 for a missing source, 4 for
    // no overlap, 1 for a mode it does not know.
    EXPECT_EQ(empty.Blt(0, 0, 2, 2, src, 0, 0, 0), 2);
    EXPECT_EQ(dst.Blt(0, 0, 2, 2, empty, 0, 0, 0), 3);
    EXPECT_EQ(dst.Blt(3, 0, 2, 2, src, 0, 0, 0), 4);
    EXPECT_EQ(dst.Blt(0, 0, 2, 2, src, 0, 0, 2), 1);
    EXPECT_EQ(Bytes(dst), std::vector<uint8_t>(9, 0));
    // Overhanging the bottom-right corner copies the visible quarter.
    EXPECT_EQ(dst.Blt(2, 2, 2, 2, src, 0, 0, 0), 0);
    EXPECT_EQ(Bytes(dst), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // A source offset above the source's corner.
    EXPECT_EQ(dst.Blt(0, 0, 2, 2, src, -1, -1, 0), 0);
    // The clipped source column and row shift the target too, so source pixel (0, 0) lands on (1,
    // 1). The 1 in the corner is left from the copy before.
    EXPECT_EQ(Bytes(dst), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(AlphaPlane, ReplacingCopies) {
    CAlphaPlane dst, src;
    ASSERT_EQ(dst.Create(4, 1), 0);
    ASSERT_EQ(src.Create(4, 1), 0);
    FillPlane(src, {191, 192, 193, 127});
    // Source bytes equal to 192 are written as 128; their neighbours 191 and 193 pass unchanged.
    EXPECT_EQ(dst.BltReplaceValue(0, 0, 4, 1, src, 0, 0, 128, 192), 0);
    EXPECT_EQ(Bytes(dst), (std::vector<uint8_t>{191, 128, 193, 127}));
    // Here 127 is replaced by 50 and the values from 191 up are copied. The 192 is back because
    // the source was never altered.
    EXPECT_EQ(dst.BltReplaceHalf(0, 0, 4, 1, src, 0, 0, 50), 0);
    EXPECT_EQ(Bytes(dst), (std::vector<uint8_t>{191, 192, 193, 50}));
    EXPECT_EQ(dst.BltReplaceHalf(9, 0, 4, 1, src, 0, 0, 50), 4);
}

TEST(AlphaPlane, SaveBmpWritesGreyRowsOfAnOddWidth) {
    // Width 3: the plane's rows are 3 bytes apart, the picture's 12; a copy of the plane as one
    // block would shear the rows.
    CAlphaPlane plane;
    // Three pixels of 3 bytes make 9, rounded up to a multiple of 4: the 12 bytes of a picture
    // row.
    ASSERT_EQ(plane.Create(3, 2), 0);
    FillPlane(plane, {1, 2, 3, 4, 5, 6});
    platform::testing::TempFolder folder;
    const auto path = folder.path() / "velmora_alpha_save.bmp";
    ASSERT_EQ(plane.SaveBmp(path.string()), 0);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    CDIB dib;
    ASSERT_EQ(dib.Decode(file.data(), file.size(), 1), 0);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const uint8_t v = static_cast<uint8_t>(y * 3 + x + 1);
            const uint8_t* p = dib.GetPixel(x, y);
            // Each value must come back in all three colour bytes. As the values count up from 1
            // along the rows, a flipped or shifted row would show too.
            EXPECT_TRUE(p[0] == v && p[1] == v && p[2] == v) << x << "," << y;
        }
    }
}

}  // namespace
