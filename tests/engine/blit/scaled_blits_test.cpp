#include "engine/blit/scaled_blits.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/blit/blitters.h"
#include "engine/blit/rules.h"
#include "engine/math_table.h"
#include "tests/engine/blit/blit_test_support.h"

namespace blit {
namespace {

using test::TestSurface;

TEST(ZoomAlphaBlt, Zoom1024ReproducesAnOpaqueSourceAndSaturatesThePlane) {
    std::mt19937 rng(21);
    for (int format : {888, 8888, 0}) {
        SCOPED_TRACE(format);
        TestSurface src(format, 7, 5), dst(format, 9, 9);
        src.Randomize(rng);
        src.FillAlpha(255);
        dst.FillAlpha(100);
        EXPECT_EQ(ZoomAlphaBlt(dst.View(), 1, 2, src.View(), 1024), 0);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                // The fourth byte of 8888 is not drawn.
                const uint32_t colour = format == 8888 ? 0x00FFFFFF : 0xFFFFFFFF;
                ASSERT_EQ(dst.Get(x + 1, y + 2), src.Get(x, y) & colour) << x << "," << y;
                ASSERT_EQ(dst.Alpha(x + 1, y + 2), 255);
            }
        }
        EXPECT_EQ(dst.Alpha(0, 0), 100);
    }
}

TEST(ZoomAlphaBlt, ResultsForEmptySizesAndMissingPlane) {
    TestSurface src(565, 100, 50), dst(565, 10, 10);
    src.FillAlpha(255);
    EXPECT_EQ(ZoomAlphaBlt(dst.View(), 0, 0, src.View(), 1), 1);  // 100 / 1024 is 0 wide
    TestSurface flat(565, 2000, 1);
    flat.FillAlpha(255);
    EXPECT_EQ(ZoomAlphaBlt(dst.View(), 0, 0, flat.View(), 1), 2);
    EXPECT_EQ(ZoomAlphaBlt(dst.View(), 10, 0, src.View(), 1024), 3);
    EXPECT_EQ(ZoomAlphaBlt(dst.View(), 0, 0, src.View(), -1024), 1);
    TestSurface bare(565, 4, 4, /*withAlpha=*/false);
    EXPECT_EQ(ZoomAlphaBlt(dst.View(), 0, 0, bare.View(), 1024), kNoAlphaPlane);
    EXPECT_EQ(dst.Get(0, 0), 0u);
}

// Between two source pixels the sample mixes the pixel with its right neighbour (not with
// itself); past the source's last row the neighbours are the last row's own pixels.
TEST(ZoomAlphaBlt, BilinearReadsTheRightNeighbour) {
    TestSurface src(888, 2, 1), dst(888, 4, 2);
    src.Set(0, 0, 0x000000);
    src.Set(1, 0, 0xFFFFFF);
    src.FillAlpha(255);
    ASSERT_EQ(ZoomAlphaBlt(dst.View(), 0, 0, src.View(), 2048), 0);
    EXPECT_EQ(dst.Get(0, 0), 0u);
    EXPECT_EQ(dst.Get(1, 0), 0x808080u);  // half way from black to white
    EXPECT_EQ(dst.Get(1, 1), 0x7F7F7Fu);  // the same mix, less the two-step rounding
    EXPECT_EQ(dst.Alpha(2, 1), 255);
}

// An opaque picture of one colour zoomed to twice its size stays opaque and of one colour up to
// its last column and row: the neighbours past its edge are the edge's pixels, not transparent
// black. (Full-scale fields come out of every format's rounding unchanged within the picture.)
TEST(ZoomBlits, OpaquePictureAtZoom2048KeepsItsEdges) {
    const std::pair<int, uint32_t> cases[] = {
        {888, 0xFF00FF}, {8888, 0xFF00FF}, {0, 0xFF00FF}, {565, 0xF81F}, {555, 0x7C1F}};
    for (auto [format, colour] : cases) {
        SCOPED_TRACE(format);
        for (bool blend : {false, true}) {
            if (blend && format == 0)
                continue;  // the blended zoom draws nothing on the picture
            SCOPED_TRACE(blend ? "ZoomBlendBlt" : "ZoomAlphaBlt");
            TestSurface src(format, 3, 2), dst(format, 6, 4);
            src.Fill(colour);
            src.FillAlpha(255);
            dst.FillAlpha(0);
            const int result =
                blend ? ZoomBlendBlt(dst.View(), 0, 0, src.View(), 0, 0, 3, 2, 2048, 255, 0)
                      : ZoomAlphaBlt(dst.View(), 0, 0, src.View(), 2048);
            ASSERT_EQ(result, 0);
            ASSERT_NE(dst.Get(0, 0), 0u);
            if (format != 555) {
                ASSERT_EQ(dst.Get(0, 0) & 0xFFFFFF, colour);
            }
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 6; ++x) {
                    ASSERT_EQ(dst.Get(x, y), dst.Get(0, 0)) << x << "," << y;
                    if (!blend) {
                        ASSERT_EQ(dst.Alpha(x, y), 255) << x << "," << y;
                    }
                }
            }
        }
    }
}

// Half way between blue 0 and blue 31: 565 lerps with rounding ((b - a) f + 255 a + 255) >> 8
// at every step, 555 truncates its in-place fields at every step.
TEST(ZoomAlphaBlt, SixteenBitBilinearForms) {
    for (auto [format, want] : {std::pair{565, 16u}, std::pair{555, 13u}}) {
        TestSurface src(format, 2, 1), dst(format, 4, 2);
        src.Set(1, 0, 31);
        src.FillAlpha(255);
        ASSERT_EQ(ZoomAlphaBlt(dst.View(), 0, 0, src.View(), 2048), 0);
        EXPECT_EQ(dst.Get(1, 0), want) << format;
    }
}

TEST(ZoomBlendBlt, AlphaOutsideOneTo255AndThePictureDrawNothing) {
    TestSurface src(8888, 4, 4), dst(8888, 4, 4);
    src.Fill(0x00FFFFFF);
    src.FillAlpha(255);
    for (int alpha : {0, 256, -5})
        EXPECT_EQ(ZoomBlendBlt(dst.View(), 0, 0, src.View(), 0, 0, 4, 4, 1024, alpha, 0), 0);
    EXPECT_EQ(dst.Get(1, 1), 0u);
    TestSurface psrc(0, 4, 4), pdst(0, 4, 4);
    psrc.Fill(0xFFFFFF);
    psrc.FillAlpha(255);
    EXPECT_EQ(ZoomBlendBlt(pdst.View(), 0, 0, psrc.View(), 0, 0, 4, 4, 1024, 255, 0), 0);
    EXPECT_EQ(pdst.Get(1, 1), 0u);
    TestSurface bare(8888, 4, 4, /*withAlpha=*/false);
    EXPECT_EQ(ZoomBlendBlt(dst.View(), 0, 0, bare.View(), 0, 0, 4, 4, 1024, 255, 0), kNoAlphaPlane);
}

// At zoom 1024 each destination pixel takes its own source pixel and alpha:
// W = (A'(alpha) A'(a)) >> 8, at most 255, and T per colour byte, the fourth byte kept.
TEST(ZoomBlendBlt, Zoom1024FollowsThePerPixelRule) {
    std::mt19937 rng(22);
    for (int format : {888, 8888}) {
        for (int alpha : {1, 128, 255}) {
            SCOPED_TRACE(std::to_string(format) + " alpha " + std::to_string(alpha));
            TestSurface src(format, 13, 6), dst(format, 13, 6);
            src.Randomize(rng);
            dst.Randomize(rng);
            TestSurface before = dst;
            ASSERT_EQ(ZoomBlendBlt(dst.View(), 0, 0, src.View(), 0, 0, 13, 6, 1024, alpha, 0), 0);
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 13; ++x) {
                    const int w =
                        std::min(255, rule::Widen(alpha) * rule::Widen(src.Alpha(x, y)) >> 8);
                    for (int k = 0; k < before.Bpp(); ++k) {
                        const int d = before.At(x, y)[k];
                        const int want = k == 3 ? d : rule::Table(src.At(x, y)[k], d, w);
                        ASSERT_EQ(dst.At(x, y)[k], want) << x << "," << y << " byte " << k;
                    }
                }
            }
        }
    }
}

TEST(ZoomBlendBlt, SourceRectangleIsCutAtBothEnds) {
    TestSurface src(565, 8, 8), dst(565, 40, 40);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            src.Set(x, y, static_cast<uint32_t>(y * 8 + x + 1));
    }
    src.FillAlpha(255);
    // From (-4, -4): the visible source starts at (0, 0) and lands 4 pixels in.
    ASSERT_EQ(ZoomBlendBlt(dst.View(), 10, 10, src.View(), -4, -4, 8, 8, 1024, 255, 0), 0);
    EXPECT_EQ(dst.Get(14, 14), 1u);
    EXPECT_EQ(dst.Get(17, 17), static_cast<uint32_t>(3 * 8 + 3 + 1));
    EXPECT_EQ(dst.Get(13, 13), 0u);
    EXPECT_EQ(dst.Get(18, 14), 0u);
    // From (6, 6) for 8 x 8: only two columns and rows remain.
    ASSERT_EQ(ZoomBlendBlt(dst.View(), 30, 30, src.View(), 6, 6, 8, 8, 1024, 255, 0), 0);
    EXPECT_EQ(dst.Get(31, 31), static_cast<uint32_t>(7 * 8 + 7 + 1));
    EXPECT_EQ(dst.Get(32, 30), 0u);
    EXPECT_EQ(ZoomBlendBlt(dst.View(), 0, 0, src.View(), 8, 0, 8, 8, 1024, 255, 0), 1);
}

TEST(ZoomBlendBlt, ScreenModeLightens) {
    TestSurface src(888, 1, 1), dst(888, 1, 1);
    src.Set(0, 0, 0xC8C8C8);
    src.FillAlpha(255);
    dst.Set(0, 0, 0x646464);
    ZoomBlendBlt(dst.View(), 0, 0, src.View(), 0, 0, 1, 1, 1024, 255, 1);
    // W = 256: s = min(255, 200), then 100 + (155 x 200) >> 8.
    EXPECT_EQ(dst.Get(0, 0), 0xDDDDDDu);
}

TEST(StretchAddBlt, SaturatesAndStretchesByNearestPixel) {
    for (int format : test::kFormatsAndPicture) {
        SCOPED_TRACE(format);
        TestSurface white(format, 2, 2), black(format, 2, 2), dst(format, 6, 6);
        std::mt19937 rng(23);
        dst.Randomize(rng);
        const std::vector<uint8_t> before = dst.Bytes();
        EXPECT_EQ(StretchAddBlt(dst.View(), 0, 0, 6, 6, black.View()), 0);
        EXPECT_EQ(dst.Bytes(), before);
        white.Fill(0xFFFFFFFF);
        if (format == 555)
            white.Fill(0x7FFF);
        EXPECT_EQ(StretchAddBlt(dst.View(), 0, 0, 6, 6, white.View()), 0);
        EXPECT_EQ(dst.Get(5, 5), white.Get(0, 0));
    }
    TestSurface src(888, 2, 1), dst(888, 4, 1);
    src.Set(0, 0, 0x010101);
    src.Set(1, 0, 0x020202);
    StretchAddBlt(dst.View(), 0, 0, 4, 1, src.View());
    EXPECT_EQ(dst.Get(1, 0), 0x010101u);
    EXPECT_EQ(dst.Get(2, 0), 0x020202u);
    // Zero or negative sizes draw nothing.
    EXPECT_EQ(StretchAddBlt(dst.View(), 0, 0, 0, 4, src.View()), 3);
    EXPECT_EQ(StretchAddBlt(dst.View(), 0, 0, 4, -1, src.View()), 3);
    EXPECT_EQ(StretchAddBlt(dst.View(), 0, 0, 4, 1, SurfaceView{}), 2);
    // The mask protects bytes of 255.
    std::vector<uint8_t> mask = {255, 0, 255, 0};
    StretchAddBltMasked(dst.View(), 0, 0, 4, 1, src.View(), PlaneView{mask.data(), 4, 1, 4});
    EXPECT_EQ(dst.Get(0, 0), 0x010101u);
    EXPECT_EQ(dst.Get(1, 0), 0x020202u);
}

class RotateBltTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!g_MathTable().IsBuilt())
            g_MathTable().Build(16, 16, "no such cache");
    }
    // A 4 x 2 source of distinct pixels with one transparent-key pixel.
    static TestSurface Source(int format) {
        TestSurface s(format, 4, 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x)
                s.Set(x, y, static_cast<uint32_t>(0x10 * (y + 1) + x + 1));
        }
        s.Set(3, 1, format == 565 ? 0x07E0 : 0x00FF00);
        return s;
    }
};

TEST_F(RotateBltTest, AngleZeroCopiesTheKeyedRectangle) {
    for (int format : {565, 8888, 0}) {
        SCOPED_TRACE(format);
        TestSurface src = Source(format), dst(format, 12, 12);
        dst.Fill(0x5);
        ASSERT_EQ(RotateBlt(dst.View(), 3, 4, src.View(), 0, 0, 4, 2, 0, 1024.0f), 0);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                const uint32_t want = x == 3 && y == 1 ? 0x5u : src.Get(x, y);
                EXPECT_EQ(dst.Get(3 + x, 4 + y), want) << x << "," << y;
            }
        }
        EXPECT_EQ(dst.Get(2, 4), 0x5u);
        EXPECT_EQ(dst.Get(7, 4), 0x5u);
    }
}

TEST_F(RotateBltTest, QuarterTurnMakesARowAColumnWhateverTheTurnCount) {
    for (int angle : {256, 256 + 1024, 256 - 1024}) {
        SCOPED_TRACE(angle);
        TestSurface src = Source(8888), dst(8888, 20, 20);
        ASSERT_EQ(RotateBlt(dst.View(), 10, 10, src.View(), 0, 0, 4, 2, angle, 1024.0f), 0);
        for (int u = 0; u < 4; ++u) {
            EXPECT_EQ(dst.Get(13, 9 + u), src.Get(u, 0)) << u;
            if (u < 3) {
                EXPECT_EQ(dst.Get(12, 9 + u), src.Get(u, 1)) << u;
            }
        }
        EXPECT_EQ(dst.Get(12, 12), 0u);  // the keyed pixel
    }
}

// Scale 2048 draws the rectangle twice as large about the same centre: each source pixel
// becomes a 2 x 2 block.
TEST_F(RotateBltTest, ScaleGrowsAboutTheCentre) {
    TestSurface src = Source(8888), dst(8888, 20, 20);
    ASSERT_EQ(RotateBlt(dst.View(), 10, 10, src.View(), 0, 0, 4, 2, 0, 2048.0f), 0);
    // Centre (12, 11): the 8 x 4 block runs from (8, 9) to (15, 12).
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 8 && x < 16 && y >= 9 && y < 13;
            const int u = (x - 8) / 2, v = (y - 9) / 2;
            const uint32_t want = inside && !(u == 3 && v == 1) ? src.Get(u, v) : 0u;
            ASSERT_EQ(dst.Get(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(RotateBltTest, ReadsOnlyInsideTheSourceSurface) {
    TestSurface src = Source(888), dst(888, 12, 12);
    // The rectangle starts two columns left of the surface: those columns are not read.
    ASSERT_EQ(RotateBlt(dst.View(), 2, 2, src.View(), -2, 0, 4, 2, 0, 1024.0f), 0);
    EXPECT_EQ(dst.Get(2, 2), 0u);
    EXPECT_EQ(dst.Get(3, 2), 0u);
    EXPECT_EQ(dst.Get(4, 2), src.Get(0, 0));
    EXPECT_EQ(dst.Get(5, 3), src.Get(1, 1));
}

TEST_F(RotateBltTest, ResultsAndMask) {
    TestSurface src = Source(565), dst(565, 8, 8);
    EXPECT_EQ(RotateBlt(dst.View(), 0, 0, src.View(), 0, 0, 4, 2, 0, 3.5f), 1);
    EXPECT_EQ(RotateBlt(dst.View(), 100, 0, src.View(), 0, 0, 4, 2, 0, 1024.0f), 2);
    EXPECT_EQ(RotateBlt(dst.View(), 0, -100, src.View(), 0, 0, 4, 2, 0, 1024.0f), 2);
    std::vector<uint8_t> mask(64, 0);
    mask[0] = 255;
    ASSERT_EQ(RotateBltMasked(dst.View(), 0, 0, src.View(), 0, 0, 4, 2, 0, 1024.0f,
                              PlaneView{mask.data(), 8, 8, 8}),
              0);
    EXPECT_EQ(dst.Get(0, 0), 0u);
    EXPECT_EQ(dst.Get(1, 0), src.Get(1, 0));
}

}  // namespace
}  // namespace blit
