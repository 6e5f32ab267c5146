/*
 * Checks the blitters pixel by pixel on small surfaces, mostly against values worked out from the
 * blend rules. A call clips its rectangles first and then draws in an extension form or a plain
 * form; ScopedMmx fixes the choice for one scope, so many tests run both. The forms can differ by
 * a unit: blending 100 and 200 at weight 128 gives 149 by M and 150 by T. An answer of 0 includes
 * some cases that draw nothing, 1 means nothing visible or views that do not match, and other
 * codes are refusals. The optional rectangles report the area handled.
 */
#include "engine/blit/blitters.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "engine/blit/clip.h"
#include "engine/blit/pixel_ops.h"
#include "engine/blit/rules.h"
#include "engine/error_log.h"
#include "tests/engine/blit/blit_test_support.h"
#include "velmora_engine/blit_texts.h"

namespace blit {
namespace {

using test::ScopedMmx;
using test::TestSurface;

// Labels a trace with the format and the form, such as "565 plain form", so a failure inside the
// loops can be placed.
std::string Name(int format, bool mmx) {
    return std::to_string(format) + (mmx ? " extension form" : " plain form");
}

TEST(ClipBlit, ClipsBothRectanglesAndIntersects) {
    BlitArea a;
    // The destination starts 10 pixels outside its surface on both axes, so the first 10 columns
    // and rows are lost: the source start moves to 10 and 20 - 10 = 10 remain.
    ASSERT_TRUE(ClipBlit(-10, -10, 100, 100, 0, 0, 50, 50, 20, 20, &a));
    EXPECT_EQ(a, (BlitArea{0, 0, 10, 10, 10, 10}));
    // A source running off its surface shortens the destination side too.
    ASSERT_TRUE(ClipBlit(5, 5, 100, 100, 40, -3, 50, 50, 20, 20, &a));
    // Across, the source has only 50 - 40 = 10 columns left. Down, it starts 3 rows above its
    // surface, so the destination moves from 5 to 8 and 20 - 3 = 17 rows remain.
    EXPECT_EQ(a, (BlitArea{5, 8, 40, 0, 10, 17}));
    // 2147483000 + 2000 is beyond the largest int, so a right edge computed in int would overflow.
    // The call must report nothing visible and clear the area.
    EXPECT_FALSE(ClipBlit(2147483000, 0, 100, 100, 0, 0, 50, 50, 2000, 20, &a));
    EXPECT_EQ(a, BlitArea{});
    // This destination does reach the surface, since -2147483000 + 2147483647 = 647, but the
    // visible part would need source columns far beyond the 50 there are.
    EXPECT_FALSE(ClipBlit(-2147483000, 0, 100, 100, 0, 0, 50, 50, 2147483647, 20, &a));
    EXPECT_FALSE(ClipBlit(0, 0, 100, 100, 0, 0, 50, 50, 0, 20, &a));
}

TEST(BitBlt, KeyedCopyLeavesOnlyTheTransparentKey) {
    struct Row {
        int format;
        uint32_t key, nearKey;
    };
    // 8888: the key's fourth byte does not matter.
    for (Row r : {Row{555, 0x03E0, 0x03E1}, Row{565, 0x07E0, 0x07E1}, Row{888, 0x00FF00, 0x00FF01},
                  Row{8888, 0x7F00FF00, 0x0000FF01}, Row{0, 0x00FF00, 0x01FF00}}) {
        SCOPED_TRACE(r.format);
        TestSurface src(r.format, 2, 1), dst(r.format, 2, 1);
        // The first pixel is the key and the second differs from it by a single unit, which is
        // enough for it to be copied.
        src.Set(0, 0, r.key);
        src.Set(1, 0, r.nearKey);
        dst.Fill(0x1234);
        Rect drawn;
        EXPECT_EQ(BitBlt(dst.View(), 0, 0, 2, 1, src.View(), 0, 0, 1, &drawn), 0);
        EXPECT_EQ(dst.Get(0, 0), 0x1234u);
        EXPECT_EQ(dst.Get(1, 0), r.nearKey);
        // The rectangle is the clipped area, not the pixels changed: it covers the skipped key
        // pixel too.
        EXPECT_EQ(drawn, (Rect{0, 0, 2, 1}));
        // Mode 0 has no key, so the same pixel is now copied, with its fourth byte in 8888.
        EXPECT_EQ(BitBlt(dst.View(), 0, 0, 2, 1, src.View(), 0, 0, 0), 0);
        EXPECT_EQ(dst.Get(0, 0), r.key);
    }
}

TEST(BitBlt, NothingVisibleOrMismatchedViewsAnswerOne) {
    TestSurface a(8888, 4, 4), b(8888, 4, 4), c(565, 4, 4);
    // Starts out non-empty, to show that a call which draws nothing clears it.
    Rect drawn{1, 1, 1, 1};
    // Column 4 is the first one past a surface 4 pixels wide.
    EXPECT_EQ(BitBlt(a.View(), 4, 0, 2, 2, b.View(), 0, 0, 0, &drawn), 1);
    EXPECT_EQ(drawn, Rect{});
    EXPECT_EQ(BitBlt(a.View(), 0, 0, 2, 2, c.View(), 0, 0, 0), 1);
    EXPECT_EQ(BitBlt(a.View(), 0, 0, 2, 2, SurfaceView{}, 0, 0, 0), 1);
}

// Whole rows of alpha 0 and 255 are exact in every format and both forms: the 16-bit weight
// 256 reaches the source, and whole 8-byte groups are kept or copied.
TEST(InnerAlphaBlt, AlphaZeroKeepsAndAlpha255CopiesExactly) {
    std::mt19937 rng(7);
    for (int format : test::kFormatsAndPicture) {
        for (bool mmx : {true, false}) {
            SCOPED_TRACE(Name(format, mmx));
            ScopedMmx force(mmx);
            for (uint8_t a : {uint8_t{0}, uint8_t{255}}) {
                // Seven pixels of 888 make 21 bytes, two whole 8-byte groups and a tail of 5, so a
                // row exercises both the group path and the tail.
                TestSurface src(format, 7, 3), dst(format, 7, 3);
                src.Randomize(rng);
                dst.Randomize(rng);
                src.FillAlpha(a);
                const std::vector<uint8_t> before = dst.Bytes();
                EXPECT_EQ(BitBlt(dst.View(), 0, 0, 7, 3, src.View(), 0, 0, kModeAlpha), 0);
                EXPECT_EQ(dst.Bytes(), a == 0 ? before : src.Bytes()) << int(a);
            }
        }
    }
}

TEST(InnerAlphaBlt, OnePixelPerFormat) {
    struct Row {
        int format;
        uint32_t s, d;
        uint8_t a;
        uint32_t want;
    };
    // In 565, white over black at alpha 127 gives 31 x 128 >> 8 = 15 for red and blue and 63 x 128
    // >> 8 = 31 for green. In the last picture row, (100 x 254 + 200 x 1 + 255) >> 8 = 100, so
    // alpha 1 leaves the destination as it was.
    const Row rows[] = {
        // 16-bit: W = a + 1 = 128, each field (s W + d (256 - W)) >> 8.
        {565, 0xFFFF, 0x0000, 127, 15u << 11 | 31u << 5 | 15u},
        {555, 0x7FFF, 0x0000, 127, 15u << 10 | 15u << 5 | 15u},
        // A lone 3- or 4-byte pixel is all row tail: T(200, 100, 128) = 150 per byte.
        {888, 0xC8C8C8, 0x646464, 128, 0x969696},
        {8888, 0xC8C8C8C8, 0x64646464, 128, 0x96969696},
        // The picture rounds up: (100 x 127 + 200 x 128 + 255) >> 8 = 150.
        {0, 0xC8C8C8, 0x646464, 128, 0x969696},
        {0, 0xC8C8C8, 0x646464, 1, 0x646464},
    };
    for (const Row& r : rows) {
        for (bool mmx : {true, false}) {
            SCOPED_TRACE(Name(r.format, mmx));
            ScopedMmx force(mmx);
            TestSurface src(r.format, 1, 1), dst(r.format, 1, 1);
            src.Set(0, 0, r.s);
            src.Alpha(0, 0) = r.a;
            dst.Set(0, 0, r.d);
            EXPECT_EQ(InnerAlphaBlt(dst.View(), 0, 0, 1, 1, src.View(), 0, 0), 0);
            EXPECT_EQ(dst.Get(0, 0), r.want);
        }
    }
}

// In the extension form an 8-byte group with mixed weights is blended by M throughout, which
// truncates, so a weight-0 byte in such a group loses a unit; the plain form stays exact.
TEST(InnerAlphaBlt, MixedGroupsTruncateOnlyInTheExtensionForm) {
    // In 8888 the first two pixels fill the 8-byte group and the third is the tail. In 888 the row
    // has 9 bytes, so the group also takes two bytes of the third pixel.
    for (int format : {888, 8888}) {
        TestSurface src(format, 3, 1), dst(format, 3, 1);
        for (int x = 0; x < 3; ++x)
            src.Set(x, 0, 0xC8C8C8C8), dst.Set(x, 0, 0x64646464);
        src.Alpha(0, 0) = 0, src.Alpha(1, 0) = 255, src.Alpha(2, 0) = 128;
        const std::vector<uint8_t> start = dst.Bytes();
        {
            ScopedMmx force(true);
            InnerAlphaBlt(dst.View(), 0, 0, 3, 1, src.View(), 0, 0);
            // 255 x 100 >> 8 = 99, although alpha 0 asks for the destination to be kept. The
            // opaque pixel below likewise ends at 199 instead of 200.
            EXPECT_EQ(dst.At(0, 0)[0], (255 * 100) >> 8) << format;
            EXPECT_EQ(dst.At(1, 0)[0], (255 * 200) >> 8) << format;
        }
        std::vector<uint8_t> mmxResult = dst.Bytes();
        // The first surface now holds the extension result, so the plain form needs a fresh one
        // with the same starting pixels.
        TestSurface plain(format, 3, 1);
        for (int x = 0; x < 3; ++x)
            plain.Set(x, 0, 0x64646464);
        {
            ScopedMmx force(false);
            InnerAlphaBlt(plain.View(), 0, 0, 3, 1, src.View(), 0, 0);
        }
        EXPECT_EQ(plain.At(0, 0)[0], 100) << format;
        EXPECT_EQ(plain.At(1, 0)[0], 200) << format;
        EXPECT_EQ(plain.At(2, 0)[0], 150) << format;
        EXPECT_NE(plain.Bytes(), mmxResult);
    }
}

// The groups are counted from the first visible byte of each row, so the same source pixel
// blends differently when clipping moves the row start.
TEST(InnerAlphaBlt, ClippingMovesTheGroupBoundaries) {
    ScopedMmx force(true);
    // At 4 bytes a pixel, a group holds exactly two pixels, which makes it easy to see which ones
    // are blended together.
    TestSurface src(8888, 3, 1), whole(8888, 3, 1), clipped(8888, 2, 1);
    for (int x = 0; x < 3; ++x)
        src.Set(x, 0, 0x00C8C8C8), whole.Set(x, 0, 0x00646464);
    for (int x = 0; x < 2; ++x)
        clipped.Set(x, 0, 0x00646464);
    src.Alpha(0, 0) = 255, src.Alpha(1, 0) = 0, src.Alpha(2, 0) = 128;
    // Whole row: pixels 0 and 1 form a mixed group, pixel 2 is the tail (T = 150).
    BitBlt(whole.View(), 0, 0, 3, 1, src.View(), 0, 0, kModeAlpha);
    EXPECT_EQ(whole.At(2, 0)[0], 150);
    // Drawn one pixel to the left, source pixel 0 falls off: pixels 1 and 2 form one mixed
    // group, so pixel 2 gets M = (127 x 100 + 128 x 200) >> 8 = 149, and pixel 1 loses a unit.
    BitBlt(clipped.View(), -1, 0, 3, 1, src.View(), 0, 0, kModeAlpha);
    EXPECT_EQ(clipped.At(1, 0)[0], 149);
    EXPECT_EQ(clipped.At(0, 0)[0], (255 * 100) >> 8);
}

TEST(InnerAlphaBlt, SourceWithoutAlphaPlaneDrawsNothingAndFails) {
    for (int format : test::kFormatsAndPicture) {
        SCOPED_TRACE(format);
        TestSurface src(format, 4, 4, /*withAlpha=*/false), dst(format, 4, 4);
        src.Fill(0x00112233);
        // Any non-empty value would do; the refused blit must reset it.
        Rect drawn{1, 2, 3, 4};
        EXPECT_EQ(BitBlt(dst.View(), 0, 0, 4, 4, src.View(), 0, 0, kModeAlpha, &drawn),
                  kNoAlphaPlane);
        EXPECT_EQ(drawn, Rect{});
        EXPECT_EQ(InnerAlphaBlt(dst.View(), 0, 0, 4, 4, src.View(), 0, 0), kNoAlphaPlane);
        // The picture is left out because BitBltAlpha does not draw that format at all.
        if (format != 0) {
            EXPECT_EQ(BitBltAlpha(dst.View(), 0, 0, 4, 4, src.View(), 0, 0, 200), kNoAlphaPlane);
        }
        EXPECT_EQ(dst.Get(1, 1), 0u);
    }
}

// A plane narrower or shorter than its surface is never read past: the blit keeps to what it
// covers.
TEST(InnerAlphaBlt, ASmallAlphaPlaneLimitsTheBlit) {
    for (int format : test::kFormatsAndPicture) {
        SCOPED_TRACE(format);
        TestSurface src(format, 4, 3), dst(format, 4, 3);
        // 555 gets its own white, because 0xFFFFFF would also set the unused bit 15.
        src.Fill(format == 555 ? 0x7FFF : 0xFFFFFF);
        // The plane covers only the top left 2 x 2 of a 4 x 3 surface. Pixel (1,1) is inside and
        // is copied, while (2,1) and (1,2) lie just outside and stay 0.
        std::vector<uint8_t> plane(2 * 2, 255);
        SurfaceView view = src.View();
        view.alpha = PlaneView{plane.data(), 2, 2, 2};
        Rect drawn;
        EXPECT_EQ(BitBlt(dst.View(), 0, 0, 4, 3, view, 0, 0, kModeAlpha, &drawn), 0);
        EXPECT_EQ(dst.Get(1, 1), src.Get(1, 1));
        EXPECT_EQ(dst.Get(2, 1), 0u);
        EXPECT_EQ(dst.Get(1, 2), 0u);
        // Source column 2 is the first one beyond the plane, so nothing is visible and the answer
        // is 1. The picture answers 0, as it does for other opacity blits it leaves undrawn.
        EXPECT_EQ(BitBltAlpha(dst.View(), 0, 0, 4, 3, view, 2, 0, 255), format == 0 ? 0 : 1);
    }
}

TEST(BitBltAlpha, OpacityZeroKeepsTheDestination) {
    std::mt19937 rng(11);
    for (int format : test::kFormats) {
        for (bool mmx : {true, false}) {
            SCOPED_TRACE(Name(format, mmx));
            ScopedMmx force(mmx);
            TestSurface src(format, 9, 2), dst(format, 9, 2);
            // Randomize mixes runs of alpha 0 and 255 with other values, so an opacity of 0 has to
            // hold the source back whatever the pixel's own alpha says.
            src.Randomize(rng);
            dst.Randomize(rng);
            const std::vector<uint8_t> before = dst.Bytes();
            EXPECT_EQ(BitBltAlpha(dst.View(), 0, 0, 9, 2, src.View(), 0, 0, 0), 0);
            EXPECT_EQ(dst.Bytes(), before);
        }
    }
}

// At opacity 255 the 16-bit weight (256 A'(a)) >> 8 is A'(a), the inner blit's; the byte
// formats' weight is A'(a) itself, one more than the inner blit's a, and the two differ there.
TEST(BitBltAlpha, FullOpacityMatchesTheInnerBlitIn16BitFormatsOnly) {
    std::mt19937 rng(12);
    for (int format : {555, 565}) {
        for (bool mmx : {true, false}) {
            SCOPED_TRACE(Name(format, mmx));
            ScopedMmx force(mmx);
            TestSurface src(format, 13, 5), a(format, 13, 5), b(format, 13, 5);
            src.Randomize(rng);
            a.Randomize(rng);
            // Both blits must start from the same destination, or the results could not be
            // compared.
            b = a;
            InnerAlphaBlt(a.View(), 0, 0, 13, 5, src.View(), 0, 0);
            BitBltAlpha(b.View(), 0, 0, 13, 5, src.View(), 0, 0, 255);
            EXPECT_EQ(a.Bytes(), b.Bytes());
        }
    }
    // The plain form is fixed here because the expected values come from rule::Table, the rounding
    // of that form.
    ScopedMmx force(false);
    TestSurface src(888, 1, 1), dst(888, 1, 1);
    src.Set(0, 0, 0xC8C8C8);
    src.Alpha(0, 0) = 127;
    dst.Set(0, 0, 0x646464);
    BitBltAlpha(dst.View(), 0, 0, 1, 1, src.View(), 0, 0, 255);
    EXPECT_EQ(dst.At(0, 0)[0], rule::Table(200, 100, 128));
    // Half opacity: (128 x 128) >> 8 = 64.
    dst.Set(0, 0, 0x646464);
    BitBltAlpha(dst.View(), 0, 0, 1, 1, src.View(), 0, 0, 127);
    EXPECT_EQ(dst.At(0, 0)[0], rule::Table(200, 100, 64));
}

// The picture has no opacity blit: like any code it cannot draw, it is left alone, and the
// plain form says so in the engine log.
TEST(BitBltAlpha, ThePictureAndTheSameSurfaceDrawNothing) {
    TestSurface pic(0, 2, 2), src(0, 2, 2);
    src.Fill(0xFFFFFF);
    src.FillAlpha(255);
    for (bool mmx : {true, false}) {
        ScopedMmx force(mmx);
        // Puts a known line in the log. If it is still the last message afterwards, the extension
        // form has logged nothing.
        g_ErrorLog().Print("%s", "before");
        EXPECT_EQ(BitBltAlpha(pic.View(), 0, 0, 2, 2, src.View(), 0, 0, 255), 0);
        EXPECT_EQ(pic.Get(0, 0), 0u);
        EXPECT_EQ(g_ErrorLog().GetLastMessage(), mmx ? "before" : blit_texts::kBitBltAlphaMmxOff);
    }
    TestSurface s(8888, 4, 4);
    s.FillAlpha(255);
    // A surface blended onto itself is refused with 4, here with two rectangles that overlap but
    // are not the same.
    EXPECT_EQ(BitBltAlpha(s.View(), 1, 1, 2, 2, s.View(), 0, 0, 255), 4);
    EXPECT_EQ(InnerAlphaBlt(s.View(), 1, 1, 2, 2, s.View(), 0, 0), 4);
}

TEST(BlendBlt, OnePixelPerFormatAndForm) {
    struct Row {
        int format;
        bool mmx;
        uint32_t from, to;
        int g;
        uint32_t want;
    };
    // The first formula is the extension form's, the second the plain form's. For a field going
    // from 2 to 0 at g = 128 they give 2 x 128 >> 8 = 1 and 2 x 127 >> 8 = 0, which is why the
    // small value 2 tells them apart.
    const Row rows[] = {
        // 16-bit fields: (A (256 - g) + B g) >> 8 or (A (255 - g) + B (g + 1)) >> 8.
        {565, true, 0x0002, 0x0000, 128, 0x0001},
        {565, false, 0x0002, 0x0000, 128, 0x0000},
        {555, true, 0x0002, 0x0000, 128, 0x0001},
        {555, false, 0x0002, 0x0000, 128, 0x0000},
        // Bytes: M(200, 100, 128) = 149, T = 150; the fourth byte of 8888 blends too.
        {888, true, 0x646464, 0xC8C8C8, 128, 0x959595},
        {888, false, 0x646464, 0xC8C8C8, 128, 0x969696},
        {8888, true, 0x64646464, 0xC8C8C8C8, 128, 0x95959595},
        {8888, false, 0x64646464, 0xC8C8C8C8, 128, 0x96969696},
        {0, true, 0x646464, 0xC8C8C8, 128, 0x959595},
        {0, false, 0x646464, 0xC8C8C8, 128, 0x969696},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Name(r.format, r.mmx));
        ScopedMmx force(r.mmx);
        TestSurface from(r.format, 1, 1), to(r.format, 1, 1), dst(r.format, 1, 1);
        from.Set(0, 0, r.from);
        to.Set(0, 0, r.to);
        Rect out;
        EXPECT_EQ(BlendBlt(dst.View(), from.View(), 0, 0, 1, 1, to.View(), 0, 0, r.g, &out), 0);
        EXPECT_EQ(dst.Get(0, 0), r.want);
        EXPECT_EQ(out, (Rect{0, 0, 1, 1}));
    }
}

TEST(BlendBlt, WeightEnds) {
    for (int format : test::kFormats) {
        SCOPED_TRACE(format);
        TestSurface from(format, 3, 3), to(format, 3, 3), dst(format, 3, 3);
        from.Fill(0x00101010);
        to.Fill(0x00202020);
        dst.Fill(0x00303030);
        const std::vector<uint8_t> before = dst.Bytes();
        Rect out{9, 9, 9, 9}, drawn;
        // At weight 0 the four surface formats draw nothing: the destination keeps its own pixels
        // and does not receive those of `from`. The blended rectangle is emptied.
        EXPECT_EQ(BlendBlt(dst.View(), from.View(), 0, 0, 3, 3, to.View(), 0, 0, 0, &out, &drawn),
                  0);
        EXPECT_EQ(dst.Bytes(), before);
        EXPECT_EQ(out, Rect{});
        // Weight 255 puts `to` into the destination unchanged. The blended rectangle stays empty
        // as at weight 0, and the area is reported through the last argument.
        EXPECT_EQ(BlendBlt(dst.View(), from.View(), 0, 0, 3, 3, to.View(), 0, 0, 255, &out, &drawn),
                  0);
        EXPECT_EQ(dst.Get(1, 1), to.Get(1, 1));
        EXPECT_EQ(out, Rect{});
        EXPECT_EQ(drawn, (Rect{0, 0, 3, 3}));
    }
    // The picture blends at every weight; its extension form keeps `from` at 0 and takes `to`
    // at 255 exactly.
    ScopedMmx force(true);
    TestSurface from(0, 3, 1), to(0, 3, 1), dst(0, 3, 1);
    from.Fill(0x646464);
    to.Fill(0xC8C8C8);
    Rect out;
    BlendBlt(dst.View(), from.View(), 0, 0, 3, 1, to.View(), 0, 0, 0, &out);
    EXPECT_EQ(dst.Get(2, 0), 0x646464u);
    // Unlike the surface formats above, the picture fills in the blended rectangle even at weight
    // 0.
    EXPECT_EQ(out, (Rect{0, 0, 3, 1}));
    BlendBlt(dst.View(), from.View(), 0, 0, 3, 1, to.View(), 0, 0, 255, &out);
    EXPECT_EQ(dst.Get(2, 0), 0xC8C8C8u);
}

TEST(BlendBlt, FivePixelWide888BlendsEveryPixel) {
    for (bool mmx : {true, false}) {
        ScopedMmx force(mmx);
        // A row is 15 bytes, one 8-byte group and a tail of 7, and the third pixel lies across the
        // boundary. The tail must follow the form in use, so the extension form gives 0x95 there
        // too; InnerAlphaBlt differs, as its tail uses T in both forms.
        TestSurface from(888, 5, 2), to(888, 5, 2), dst(888, 5, 2);
        from.Fill(0x646464);
        to.Fill(0xC8C8C8);
        BlendBlt(dst.View(), from.View(), 0, 0, 5, 2, to.View(), 0, 0, 128);
        const uint32_t want = mmx ? 0x959595 : 0x969696;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(dst.Get(x, y), want) << x << "," << y << " mmx " << mmx;
        }
    }
}

TEST(BlendBlt, ClipsAgainstTheFromSurfaceToo) {
    TestSurface from(8888, 4, 3), to(8888, 10, 10), dst(8888, 10, 10);
    from.Fill(0x00646464);
    to.Fill(0x00C8C8C8);
    Rect out;
    // `from` is only 4 x 3, so starting at (2,1) leaves 4 - 2 = 2 columns and 3 - 1 = 2 rows,
    // although the other two surfaces have room for 8.
    EXPECT_EQ(BlendBlt(dst.View(), from.View(), 2, 1, 8, 8, to.View(), 0, 0, 128, &out), 0);
    EXPECT_EQ(out, (Rect{2, 1, 2, 2}));
    // Pixel (3,2) is the last one inside the blended area; the next two checks step one column and
    // one row beyond it.
    EXPECT_NE(dst.Get(3, 2), 0u);
    EXPECT_EQ(dst.Get(4, 2), 0u);
    EXPECT_EQ(dst.Get(3, 3), 0u);
    // Column 4 is past the end of `from`, so nothing is visible even though the destination is 10
    // pixels wide.
    EXPECT_EQ(BlendBlt(dst.View(), from.View(), 4, 0, 2, 2, to.View(), 0, 0, 128, &out), 1);
    EXPECT_EQ(out, Rect{});
}

TEST(MaskBlend, WeightsPerFormatAndForm) {
    // At w 127 a 16-bit field gives (4 x 128 + 20 x 128) >> 8 = 12, and at 255 it reaches 20 in
    // the extension form too. The byte formats do not get that far there: 255 x 200 >> 8 = 199.
    struct Row {
        int format;
        bool mmx;
        uint8_t w;
        uint32_t want;
    };
    // from 100s, to 200s (565/555: blue field 4 toward 20).
    const Row rows[] = {
        {565, true, 127, 12},          {565, false, 127, 12},
        {565, true, 255, 20},          {555, false, 0, 4},
        {888, true, 128, 0x959595},    {888, false, 128, 0x969696},
        {8888, true, 128, 0x95959595}, {8888, false, 255, 0xC8C8C8C8},
        {0, true, 128, 0x959595},      {888, true, 255, (255 * 200 >> 8) * 0x010101u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Name(r.format, r.mmx) + " w " + std::to_string(r.w));
        ScopedMmx force(r.mmx);
        // The byte pattern used for the other formats would spread over several 16-bit fields, so
        // these formats use small values that stay in the blue field.
        const bool is16 = r.format == 555 || r.format == 565;
        TestSurface from(r.format, 2, 2), to(r.format, 2, 2), dst(r.format, 2, 2);
        from.Fill(is16 ? 4 : 0x64646464);
        to.Fill(is16 ? 20 : 0xC8C8C8C8);
        std::vector<uint8_t> map(4, r.w);
        EXPECT_EQ(MaskBlend(dst.View(), from.View(), to.View(), PlaneView{map.data(), 2, 2, 2}), 0);
        EXPECT_EQ(dst.Get(1, 1), r.want);
    }
}

TEST(MaskBlend, RowsStayInPlaceWithAWidePitch) {
    ScopedMmx force(false);  // weight 255 then gives `to` exactly
    // The paddings make the pitches 24, 16 and 20 bytes for rows of 12. Stepping one surface by
    // the pitch of another would shift the rows and show up in the comparison.
    TestSurface from(8888, 3, 4, true, 12), to(8888, 3, 4, true, 4), dst(8888, 3, 4, true, 8);
    std::vector<uint8_t> map(12);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) {
            from.Set(x, y, 0x00000000);
            // 10 y + x is different for each pixel of the 3 x 4 area, so a pixel taken from the
            // wrong place cannot pass unnoticed.
            to.Set(x, y, 0x00010101u * static_cast<uint32_t>(10 * y + x));
            map[y * 3 + x] = 255;
        }
    }
    Rect drawn;
    ASSERT_EQ(MaskBlend(dst.View(), from.View(), to.View(), PlaneView{map.data(), 3, 4, 3}, &drawn),
              0);
    EXPECT_EQ(drawn, (Rect{0, 0, 3, 4}));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dst.Get(x, y), to.Get(x, y)) << x << "," << y;
    }
    EXPECT_TRUE(dst.PaddingIntact());
}

TEST(MaskBlend, UsesTheSmallestSurfaceAndRefusesAShortMap) {
    // The smallest width is 4, from `to`, and the smallest height is 3, from the destination; no
    // single surface sets both.
    TestSurface from(565, 6, 5), to(565, 4, 6), dst(565, 5, 3);
    from.Fill(0xFFFF);
    to.Fill(0x0000);
    dst.Fill(0x1111);
    std::vector<uint8_t> map(4 * 3, 0);
    // Blended area 4 x 3; a map of 4 x 2 is too short and nothing is drawn.
    EXPECT_EQ(MaskBlend(dst.View(), from.View(), to.View(), PlaneView{map.data(), 4, 2, 4}), 2);
    // Not even the two rows that the map covers are blended. A short alpha plane is treated
    // differently in InnerAlphaBlt, where it merely limits the area.
    EXPECT_EQ(dst.Get(0, 0), 0x1111u);
    EXPECT_EQ(MaskBlend(dst.View(), from.View(), to.View(), PlaneView{map.data(), 4, 3, 4}), 0);
    // A weight of 0 selects `from`, so (3,2), the last pixel of the area, turns white. (4,2) lies
    // outside and keeps its fill.
    EXPECT_EQ(dst.Get(3, 2), 0xFFFFu);
    EXPECT_EQ(dst.Get(4, 2), 0x1111u);
    EXPECT_EQ(MaskBlend(dst.View(), from.View(), to.View(), PlaneView{}), 2);
}

// A blit of a surface onto itself gives what a blit from an untouched copy gives, for every
// direction of overlap.
TEST(SelfBlit, OverlappingRectanglesCopyAsMemmove) {
    using Op = std::function<void(const SurfaceView& dst, const SurfaceView& src, int dx, int dy,
                                  int sx, int sy)>;
    // The blend passes the destination as its `from` too, so the surface being written serves as
    // both inputs of the formula.
    const std::pair<const char*, Op> ops[] = {
        {"opaque", [](auto& d, auto& s, int dx, int dy, int sx,
                      int sy) { BitBlt(d, dx, dy, 9, 6, s, sx, sy, 0); }},
        {"keyed", [](auto& d, auto& s, int dx, int dy, int sx,
                     int sy) { BitBlt(d, dx, dy, 9, 6, s, sx, sy, 1); }},
        {"blend", [](auto& d, auto& s, int dx, int dy, int sx,
                     int sy) { BlendBlt(d, d, dx, dy, 9, 6, s, sx, sy, 100); }},
    };
    // Each shift is the source position relative to the destination, and its sign decides which
    // copy order works. At -3 the source columns are 1 to 9 and the destination columns 4 to 12,
    // so a copy from left to right would read pixels it had already replaced.
    const std::pair<int, int> shifts[] = {{3, 0}, {-3, 0},  {0, 2}, {0, -2},
                                          {2, 1}, {-1, -2}, {5, -1}};
    std::mt19937 rng(3);
    for (int format : test::kFormats) {
        for (const auto& [name, op] : ops) {
            for (auto [sx, sy] : shifts) {
                SCOPED_TRACE(std::to_string(format) + " " + name + " shift " + std::to_string(sx) +
                             "," + std::to_string(sy));
                // The shift of 5 also brings in clipping: its source starts at column 9, and only
                // 16 - 9 = 7 of the 9 columns exist.
                TestSurface self(format, 16, 12);
                self.Randomize(rng);
                // Plant keys so that the keyed copy has something to leave.
                for (int x = 0; x < 16; x += 3)
                    self.Set(x, 5, format == 555 ? 0x03E0 : format == 565 ? 0x07E0 : 0x00FF00);
                // `copy` is only read, so `expected` shows the result without any overlap. `self`
                // then gets the same call with itself as the source.
                TestSurface copy = self, expected = self;
                op(expected.View(), copy.View(), 4, 3, 4 + sx, 3 + sy);
                op(self.View(), self.View(), 4, 3, 4 + sx, 3 + sy);
                EXPECT_EQ(self.Bytes(), expected.Bytes());
            }
        }
    }
}

TEST(SelfBlit, AlphaModeOntoItselfReportsTheRectangleAndDrawsNothing) {
    TestSurface s(8888, 8, 8);
    std::mt19937 rng(5);
    s.Randomize(rng);
    const std::vector<uint8_t> before = s.Bytes();
    Rect drawn;
    // InnerAlphaBlt answers 4 when called on one surface directly, but through BitBlt the same
    // case comes back as 0 with the clipped rectangle filled in.
    EXPECT_EQ(BitBlt(s.View(), 2, 2, 4, 4, s.View(), 0, 0, kModeAlpha, &drawn), 0);
    EXPECT_EQ(drawn, (Rect{2, 2, 4, 4}));
    EXPECT_EQ(s.Bytes(), before);
    // The picture does not copy onto itself at all.
    TestSurface pic(0, 8, 8);
    pic.Randomize(rng);
    const std::vector<uint8_t> picture = pic.Bytes();
    EXPECT_EQ(BitBlt(pic.View(), 1, 0, 4, 4, pic.View(), 0, 0, 0), 0);
    EXPECT_EQ(pic.Bytes(), picture);
}

// A pixel-format code outside the four draws nothing and says so in the engine log.
TEST(UnknownFormat, DrawsNothingAndIsLogged) {
    std::vector<uint8_t> bytes(64, 0x11), alpha(16, 255);
    // Four pixels of 4 bytes make the pitch of 16, and four rows fill the 64 bytes. Only the
    // format code is out of the ordinary, so nothing else can cause the refusal.
    SurfaceView v{bytes.data(), 4, 4, 16, 1234, PlaneView{alpha.data(), 4, 4, 4}};
    std::vector<uint8_t> otherBytes(64, 0x22);
    // The second view needs pixels of its own; sharing them would make this a blit of a surface
    // onto itself, which has its own answer of 4.
    SurfaceView other = v;
    other.pixels = otherBytes.data();
    {
        ScopedMmx force(true);
        EXPECT_EQ(InnerAlphaBlt(v, 0, 0, 4, 4, other, 0, 0), 0);
        // The message depends on the function and on the form, so it also shows that the forced
        // form was the one that ran.
        EXPECT_EQ(g_ErrorLog().GetLastMessage(), blit_texts::kInnerAlphaMmxOn);
    }
    {
        ScopedMmx force(false);
        EXPECT_EQ(BitBltAlpha(v, 0, 0, 4, 4, other, 0, 0, 255), 0);
        EXPECT_EQ(g_ErrorLog().GetLastMessage(), blit_texts::kBitBltAlphaMmxOff);
    }
    EXPECT_EQ(Noise(v, 0, 0, 4, 4), 0);
    std::string noiseLine = blit_texts::kNoiseUnknownFormat;
    // The text is a format string, so the code 1234 is put in place of its %d to get the line as
    // it is logged.
    noiseLine.replace(noiseLine.find("%d"), 2, "1234");
    EXPECT_EQ(g_ErrorLog().GetLastMessage(), noiseLine);
    // The three calls had this surface as their destination, so one check at the end covers them
    // together.
    EXPECT_EQ(bytes, std::vector<uint8_t>(64, 0x11));
}

}  // namespace
}  // namespace blit
