/*
 * Blits small pixel blocks to the headless presenter and reads them back from the frames it keeps.
 * Blit changes only the screen; Show copies the screen into the frame history, which holds the
 * newest frames up to the size set. The tests also cover clipping, the decoding of each pixel
 * layout and the answers after surfaces are lost.
 */
#include "platform/headless/headless_presenter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace platform::headless {
namespace {

TEST(HeadlessPresenter, BlitClipsToTheScreenAndShowKeepsFrames) {
    HeadlessPresenter p;
    p.SetScreenSize(4, 3);
    p.SetFrameHistory(2);
    // A 3 x 2 block of 32-bit pixels with a pitch wider than its rows.
    std::vector<uint8_t> block(2 * 16, 0);
    // The pixels are numbered 1 to 6 in their first byte, which is blue in this layout, so Rgb
    // gives the plain number. Rows are 12 bytes long but lie 16 apart.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            block[y * 16 + x * 4] = static_cast<uint8_t>(1 + y * 3 + x);
    }
    EXPECT_TRUE(p.Blit(2, 2, 3, 2, block.data(), 16));    // only (2,2) and (3,2) land
    // The block's last pixel, (2,1), holds 1 + 3 + 2 = 6 and lands at (0,0).
    EXPECT_TRUE(p.Blit(-2, -1, 3, 2, block.data(), 16));  // only (0,0) lands, from (2,1)
    EXPECT_EQ(p.ShowCount(), 0u);
    EXPECT_EQ(p.LastFrame().width, 0);
    p.Show();
    const Frame& f = p.LastFrame();
    EXPECT_EQ(f.Rgb(2, 2), 1u);
    EXPECT_EQ(f.Rgb(3, 2), 2u);
    EXPECT_EQ(f.Rgb(0, 0), 6u);
    EXPECT_EQ(f.Rgb(1, 0), 0u);
    p.Show();
    const uint8_t next[4] = {9, 0, 0, 0};
    p.Blit(0, 0, 1, 1, next, 4);
    p.Show();
    EXPECT_EQ(p.ShowCount(), 3u);
    // Three shows with room for two: the first frame has dropped out.
    ASSERT_EQ(p.Frames().size(), 2u);
    // The newest frames, oldest first, each as it was shown.
    EXPECT_EQ(p.Frames().front().Rgb(0, 0), 6u);
    EXPECT_EQ(p.Frames().back().Rgb(0, 0), 9u);
    // Show does not clear the screen, so the pixel from the first blit is still there.
    EXPECT_EQ(p.Frames().back().Rgb(2, 2), 1u);
    p.SetBlitFails(true);
    EXPECT_FALSE(p.Blit(0, 0, 1, 1, block.data(), 16));
}

TEST(HeadlessPresenter, FramesDecodeEveryLayout) {
    struct Case {
        PixelLayout layout;
        std::vector<uint8_t> pixel;  // one pure-ish colour in the layout's bytes
        uint32_t rgb;
    } cases[] = {
        {kLayoutXrgb8888, {0x30, 0x20, 0x10, 0xFF}, 0x102030},
        {kLayoutRgb24, {0x30, 0x20, 0x10}, 0x102030},
        {kLayoutRgb565, {0x1F, 0xF8}, 0xF800F8},    // red 31, green 0, blue 31
        {kLayoutXrgb1555, {0xE0, 0x03}, 0x00F800},  // green 31
    };
    // Five-bit channels are widened by a shift alone: 31 becomes 31 << 3 = 0xF8, not 0xFF. The
    // 16-bit pixels are stored low byte first, so 1F F8 reads as 0xF81F.
    for (const Case& c : cases) {
        HeadlessPresenter p;
        p.SetPixelLayout(c.layout);
        p.SetScreenSize(2, 1);
        EXPECT_EQ(p.Screen().pitch, 2 * c.layout.bitsPerPixel / 8);
        p.Blit(1, 0, 1, 1, c.pixel.data(), static_cast<int>(c.pixel.size()));
        p.Show();
        EXPECT_EQ(p.LastFrame().Rgb(1, 0), c.rgb) << c.layout.bitsPerPixel;
        EXPECT_EQ(p.LastFrame().Rgb(0, 0), 0u);
    }
}

TEST(HeadlessPresenter, LosingSurfacesMovesTheEpochAndSetsTheRestoreAnswer) {
    HeadlessPresenter p;
    const uint32_t epoch = p.SurfaceEpoch();
    EXPECT_EQ(p.RestoreSurface(), 0);
    p.LoseSurfaces(42);
    EXPECT_NE(p.SurfaceEpoch(), epoch);
    EXPECT_EQ(p.RestoreSurface(), 42);
}

}  // namespace
}  // namespace platform::headless
