/*
 * Pins the pixel operations to exact results on tiny surfaces, one small table of cases per rule.
 * A typical test fills a TestSurface, calls the operation through View() and reads pixels back
 * with Get, also looking at neighbours that must stay untouched. Format 0 stands for the picture,
 * which follows its own rules for protection and noise. The operations are independent of each
 * other except for noise, whose generator state outlives a call.
 */
#include "engine/blit/pixel_ops.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/engine/blit/blit_test_support.h"

namespace blit {
namespace {

using test::TestSurface;

// Result 0 means the line was already inside, 1 that an end was moved, and -1 that nothing is
// left, in which case the endpoints are not checked. "misses the corner" has ends beyond different
// edges, so no single edge rejects it: at x = 0 it is already at y = -5. "far outside" spans
// 4,000,000,000 in x, more than a 32-bit int holds, so the intersection needs wider arithmetic.
TEST(ClipLine, CohenSutherlandCases) {
    struct Row {
        const char* name;
        int x0, y0, x1, y1;
        int result;
        int cx0, cy0, cx1, cy1;
    };
    const Row rows[] = {
        {"inside", 1, 2, 8, 9, 0, 1, 2, 8, 9},
        {"left end moved", -10, 5, 8, 5, 1, 0, 5, 8, 5},
        {"through both sides", -10, 2, 20, 2, 1, 0, 2, 9, 2},
        {"both above", 0, -5, 9, -1, -1, 0, 0, 0, 0},
        {"misses the corner", -10, 5, 5, -10, -1, 0, 0, 0, 0},
        {"diagonal in from the top left", -4, -2, 6, 3, 1, 0, 0, 6, 3},
        {"far outside", -2000000000, 5, 2000000000, 5, 1, 0, 5, 9, 5},
    };
    for (const Row& r : rows) {
        int x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
        EXPECT_EQ(ClipLine(10, 10, &x0, &y0, &x1, &y1), r.result) << r.name;
        if (r.result < 0)
            continue;
        EXPECT_EQ(x0, r.cx0) << r.name;
        EXPECT_EQ(y0, r.cy0) << r.name;
        EXPECT_EQ(x1, r.cx1) << r.name;
        EXPECT_EQ(y1, r.cy1) << r.name;
    }
}

TEST(DrawLightLine, ClippedAtTheLeftEdge) {
    TestSurface s(888, 100, 10);
    s.Fill(0x323232);
    // The line is cut to x = 0 and its end at x = 10 is included, so eleven pixels change. Each
    // byte moves toward 255: 50 x 100 >> 8 is 19, giving 131, or 0x83.
    EXPECT_EQ(DrawLightLine(s.View(), -10, 5, 10, 5, 100), 0);
    for (int x = 0; x <= 10; ++x)
        EXPECT_EQ(s.Get(x, 5), 0x838383u) << x;  // 100 + 50 - 19
    EXPECT_EQ(s.Get(11, 5), 0x323232u);
    EXPECT_EQ(s.Get(0, 4), 0x323232u);
    // Wholly outside: nothing drawn, still 0.
    const std::vector<uint8_t> before = s.Bytes();
    EXPECT_EQ(DrawLightLine(s.View(), -10, -1, 200, -1, 255), 0);
    EXPECT_EQ(s.Bytes(), before);
}

TEST(DrawLightLine, SteepLinesStepAlongY) {
    TestSurface s(565, 4, 7);
    DrawLightLine(s.View(), 0, 0, 2, 5, 255);
    // The line is taller than wide, so each y from 0 to 5 gets one pixel at the nearest x: y = 2
    // gives 0.8, hence x = 1. The count of 6 together with the six listed positions rules out any
    // extra pixel.
    const std::pair<int, int> lit[] = {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}};
    int count = 0;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 4; ++x)
            count += s.Get(x, y) != 0;
    }
    EXPECT_EQ(count, 6);
    for (auto [x, y] : lit)
        EXPECT_EQ(s.Get(x, y), 0xFFFFu) << x << "," << y;
}

TEST(DrawLightLine, LevelRulePerFormat) {
    struct Row {
        int format;
        uint32_t before;
        int level;
        uint32_t after;
    };
    // Both ends at (0, 0) light exactly one pixel. 555 scales the distance to 31: 10 + (21 x 128
    // >> 8) = 20. 565 adds a fixed amount and clamps, so 20 + 16 stops at 31 and 60 + 32 at 63.
    // The byte formats scale toward 255, where a 0 at level 100 becomes 0x64.
    const Row rows[] = {
        {555, 10u << 10 | 10u << 5 | 10u, 128, 20u << 10 | 20u << 5 | 20u},  // toward 31
        {555, 0x1234, 0, 0x1234},
        {565, 20u << 11 | 60u << 5 | 3u, 128, 31u << 11 | 63u << 5 | 19u},  // + (16, 32, 16)
        {565, 0x1234, 0, 0x1234},
        {888, 0x000032, 0, 0x000032},
        {8888, 0x32000000, 100, 0x83646464},  // the fourth byte lightens too
        {0, 0x323232, 100, 0x838383},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.format);
        TestSurface s(r.format, 1, 1);
        s.Set(0, 0, r.before);
        DrawLightLine(s.View(), 0, 0, 0, 0, r.level);
        EXPECT_EQ(s.Get(0, 0), r.after);
    }
}

TEST(DrawLightLine, ProtectedPixelsAreLeft) {
    // Surfaces protect any covered pixel of their own plane, the picture only opaque ones.
    for (int format : {8888, 0}) {
        TestSurface s(format, 3, 1);
        // Alpha 1 is the value that separates the two rules: it protects on 8888 but not on the
        // picture.
        s.Alpha(0, 0) = 0, s.Alpha(1, 0) = 1, s.Alpha(2, 0) = 255;
        DrawLightLine(s.View(), 0, 0, 2, 0, 200);
        EXPECT_NE(s.Get(0, 0), 0u) << format;
        EXPECT_EQ(s.Get(1, 0) != 0, format == 0) << format;
        EXPECT_EQ(s.Get(2, 0), 0u) << format;
    }
    // Without an alpha plane, the mask alone decides what is protected. Any pixel outside the mask
    // counts as unprotected and is lit.
    TestSurface s(565, 3, 1, /*withAlpha=*/false);
    std::vector<uint8_t> mask = {0, 9};  // 2 wide: the third pixel has no mask byte
    DrawLightLineMasked(s.View(), 0, 0, 2, 0, 200, PlaneView{mask.data(), 2, 1, 2});
    EXPECT_NE(s.Get(0, 0), 0u);
    EXPECT_EQ(s.Get(1, 0), 0u);
    EXPECT_NE(s.Get(2, 0), 0u);
}

TEST(FillAlpha, EndsAndFormats) {
    TestSurface s(888, 4, 2);
    s.Fill(0x102030);
    // Alpha comes first, then red, green and blue. At 0 nothing changes, and at 255 an 888 surface
    // gets the exact colour.
    EXPECT_EQ(FillAlpha(s.View(), 0, 255, 128, 1), 0);
    EXPECT_EQ(s.Get(3, 1), 0x102030u);
    FillAlpha(s.View(), 255, 255, 128, 1);
    EXPECT_EQ(s.Get(3, 1), 0xFF8001u);

    // 16-bit: (c a + d (256 - a)) >> 8, so a = 255 stays within one unit of the colour.
    TestSurface t(565, 2, 2);
    FillAlpha(t.View(), 255, 255, 255, 255);
    // Over black, 31 x 255 >> 8 is 30 and 63 x 255 >> 8 is 62, so white is not quite reached.
    EXPECT_EQ(t.Get(0, 0), 30u << 11 | 62u << 5 | 30u);

    // 8888 keeps its fourth byte; a rectangle is clipped and one wholly outside answers 1.
    TestSurface u(8888, 4, 4);
    u.Fill(0x7F000000);
    Rect drawn;
    // Columns 2 to 6 are cut to 2 and 3, and rows -1 and 0 to row 0, which gives the drawn
    // rectangle: x, y, width, height.
    EXPECT_EQ(FillRectAlpha(u.View(), 2, -1, 5, 2, 255, 1, 2, 3, &drawn), 0);
    EXPECT_EQ(drawn, (Rect{2, 0, 2, 1}));
    EXPECT_EQ(u.Get(3, 0), 0x7F010203u);
    EXPECT_EQ(u.Get(1, 0), 0x7F000000u);
    EXPECT_EQ(u.Get(3, 1), 0x7F000000u);
    EXPECT_EQ(FillRectAlpha(u.View(), 4, 0, 5, 2, 255, 1, 2, 3), 1);
}

TEST(ScreenBlt, BlendsAndSkipsTheKey) {
    struct Row {
        int format;
        uint32_t s, d, want;
    };
    // The source acts as its own weight on the room left above the destination, so results never
    // pass the field's maximum. For byte 3 of the third row: 64 + (128 x 191 >> 8) = 159, or 0x9F.
    // In 565 the shift follows the field width: red 15 + (16 x 16 >> 5) = 23, green 31 + (32 x 32
    // >> 6) = 47. Pure green is the key and leaves the destination alone.
    const Row rows[] = {
        {888, 0xC8C8C8, 0x646464, 0xDDDDDD},                        // 100 + (200 x 155) >> 8
        {8888, 0x0000FF00u | 0x5A000000u, 0x12345678, 0x12345678},  // key whatever byte 3
        {8888, 0x80C8C8C8u, 0x40646464u, 0x9FDDDDDDu},              // byte 3 blends too
        {565, 16u << 11 | 32u << 5 | 16u, 15u << 11 | 31u << 5 | 15u,
         23u << 11 | 47u << 5 | 23u},  // d + (s (max - d)) >> shift
        {555, 16u << 10 | 16u << 5 | 16u, 15u << 10 | 15u << 5 | 15u,
         23u << 10 | 23u << 5 | 23u},  // every field max 31, shift 5
        {555, 0x03E0, 0x1111, 0x1111},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.format);
        TestSurface src(r.format, 1, 1), dst(r.format, 1, 1);
        src.Set(0, 0, r.s);
        dst.Set(0, 0, r.d);
        EXPECT_EQ(ScreenBlt(dst.View(), 0, 0, 1, 1, src.View(), 0, 0), 0);
        EXPECT_EQ(dst.Get(0, 0), r.want);
    }
    TestSurface src(888, 2, 2), dst(888, 2, 2);
    // The codes tell the reasons apart: 3 when clipping leaves nothing, 1 for an empty destination
    // view, 2 for an empty source view.
    EXPECT_EQ(ScreenBlt(dst.View(), 2, 0, 1, 1, src.View(), 0, 0), 3);
    EXPECT_EQ(ScreenBlt(SurfaceView{}, 0, 0, 1, 1, src.View(), 0, 0), 1);
    EXPECT_EQ(ScreenBlt(dst.View(), 0, 0, 1, 1, SurfaceView{}, 0, 0), 2);
}

TEST(KeyRecolorBlt, PaintsMagentaSkipsGreenCopiesTheRest) {
    struct Row {
        int format;
        uint32_t magenta, nearMagenta, green, want;
    };
    // Near-magenta is one unit off and must be copied, so the match is exact. On 8888 the key test
    // ignores byte 3, as 0x33 and 0x44 show. The new colour is packed per format: in 565, 31 << 11
    // | 32 << 5 is 0xFC00.
    const Row rows[] = {
        {565, 0xF81F, 0xF81E, 0x07E0, 0xFC00},  // (255, 128, 0) in 565
        {555, 0x7C1F, 0x7C1E, 0x03E0, 0x7E00},
        {888, 0xFF00FF, 0xFF00FE, 0x00FF00, 0xFF8000},
        {8888, 0x33FF00FF, 0x00FF00FE, 0x4400FF00, 0x00FF8000},  // written with byte 3 = 0
        {0, 0xFF00FF, 0xFE00FF, 0x00FF00, 0xFF8000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.format);
        TestSurface src(r.format, 3, 1), dst(r.format, 3, 1);
        src.Set(0, 0, r.magenta);
        src.Set(1, 0, r.nearMagenta);
        src.Set(2, 0, r.green);
        dst.Fill(0x0101);
        Rect drawn;
        EXPECT_EQ(KeyRecolorBlt(dst.View(), 0, 0, 3, 1, src.View(), 0, 0, 255, 128, 0, &drawn), 0);
        EXPECT_EQ(dst.Get(0, 0), r.want);
        EXPECT_EQ(dst.Get(1, 0), r.nearMagenta);
        EXPECT_EQ(dst.Get(2, 0), 0x0101u);
        // The reported rectangle is the clipped area, including the green pixel that was skipped.
        EXPECT_EQ(drawn, (Rect{0, 0, 3, 1}));
    }
}

TEST(Invert, FlipsColourBitsPerFormat) {
    TestSurface a(565, 3, 2);
    std::mt19937 rng(9);
    a.Randomize(rng);
    const std::vector<uint8_t> original = a.Bytes();
    // All 16 bits of 565 are colour, so inverting twice restores any content.
    Invert(a.View());
    EXPECT_NE(a.Bytes(), original);
    Invert(a.View());
    EXPECT_EQ(a.Bytes(), original);

    struct Row {
        int format;
        uint32_t before, after;
    };
    // 555 ends with bit 15 clear whether it was set or not, and 8888 with byte 3 at 0. For these
    // two a second inversion does not bring those bits back.
    for (Row r : {Row{555, 0x0000, 0x7FFF}, Row{555, 0x8000, 0x7FFF}, Row{565, 0x0F0F, 0xF0F0},
                  Row{888, 0x0000FF, 0xFFFF00}, Row{8888, 0x550000FF, 0x00FFFF00},
                  Row{0, 0x123456, 0xEDCBA9}}) {
        TestSurface s(r.format, 1, 1);
        s.Set(0, 0, r.before);
        Invert(s.View());
        EXPECT_EQ(s.Get(0, 0), r.after) << r.format;
    }
}

TEST(Noise, PairsShareALevelAndTheSequenceContinues) {
    // The generator's levels from state 1: 198, 126, then 129.
    SetNoiseState(1);
    TestSurface s(8888, 5, 1);
    s.Fill(0xAB000000);
    EXPECT_EQ(Noise(s.View(), 0, 0, 5, 1), 0);
    EXPECT_EQ(s.Get(0, 0), 0x00C6C6C6u);
    EXPECT_EQ(s.Get(1, 0), 0x00C6C6C6u);
    EXPECT_EQ(s.Get(2, 0), 0x007E7E7Eu);
    EXPECT_EQ(s.Get(3, 0), 0x007E7E7Eu);
    EXPECT_EQ(s.Get(4, 0), 0xAB000000u);  // the odd last pixel is left
    TestSurface t(565, 2, 1);
    Noise(t.View(), 0, 0, 2, 1);
    EXPECT_EQ(t.Get(0, 0), (129u >> 3) << 11 | (129u >> 2) << 5 | 129u >> 3);
    // A width of 1 draws nothing and takes no step.
    const uint32_t state = NoiseState();
    Noise(t.View(), 0, 0, 1, 1);
    EXPECT_EQ(NoiseState(), state);
    // The picture is left alone.
    TestSurface pic(0, 2, 1);
    // Two pixels would be enough to take a step, so the unchanged state shows the generator is not
    // touched for the picture.
    EXPECT_EQ(Noise(pic.View(), 0, 0, 2, 1), 0);
    EXPECT_EQ(pic.Get(0, 0), 0u);
    EXPECT_EQ(NoiseState(), state);
}

TEST(DrawPlaneGrey, ClipsAgainstSurfaceAndPlane) {
    std::vector<uint8_t> plane = {8, 16, 24, 32, 40, 255};  // 3 x 2
    const PlaneView view{plane.data(), 3, 2, 3};
    TestSurface s(8888, 8, 8);
    s.Fill(0x77000000);
    Rect drawn;
    // The 8 x 8 request fits the surface, so the plane's 3 x 2 size is what limits it. The final
    // 255 lands at (2, 1).
    EXPECT_EQ(DrawPlaneGrey(s.View(), 0, 0, 8, 8, view, 0, 0, &drawn), 0);
    EXPECT_EQ(drawn, (Rect{0, 0, 3, 2}));
    EXPECT_EQ(s.Get(2, 1), 0x77FFFFFFu);  // the fourth byte is left
    EXPECT_EQ(s.Get(3, 0), 0x77000000u);
    EXPECT_EQ(s.Get(0, 2), 0x77000000u);
    // From the plane's (1, 1) to the surface's (5, 6): one row of two bytes is left to draw.
    EXPECT_EQ(DrawPlaneGrey(s.View(), 5, 6, 4, 4, view, 1, 1, &drawn), 0);
    EXPECT_EQ(drawn, (Rect{5, 6, 2, 1}));
    EXPECT_EQ(s.Get(5, 6), 0x77282828u);
    TestSurface t(565, 2, 1);
    DrawPlaneGrey(t.View(), 0, 0, 2, 1, view, 1, 0);
    // Plane byte 16 is cut to the field widths: 16 >> 3 = 2 for red and blue, 16 >> 2 = 4 for
    // green.
    EXPECT_EQ(t.Get(0, 0), 2u << 11 | 4u << 5 | 2u);
    // Column 3 is just past the plane's width, so nothing is left to draw and the answer is 1.
    EXPECT_EQ(DrawPlaneGrey(t.View(), 0, 0, 2, 1, view, 3, 0), 1);
}

}  // namespace
}  // namespace blit
