/*
 * Checks the drawing calls between surfaces: which pixels change, which area is marked dirty and
 * which code a refused call returns. The parameterised tests run once on a 32-bit display and once
 * on a screen that cannot be drawn in, where surfaces fall back to a 24-bit picture and most
 * copies leave no dirty rectangle. Rectangles are given as left, top, right and bottom, with the
 * last two exclusive.
 */
#include <gtest/gtest.h>

#include "engine/blit/blitters.h"
#include "engine/direct_draw_manager.h"
#include "engine/direct_draw_surface.h"
#include "platform/headless/headless_backend.h"

namespace {

pixel::Rgb PixelAt(CDirectDrawSurface& s, int x, int y) {
    DeviceContext dc;
    EXPECT_EQ(s.GetDC(&dc), 0);
    // Picks the reader that matches the surface's format, so the same expected colour serves both
    // kinds of surface. A format without a reader gives a default Rgb.
    return pixel::Dispatch(dc.pixelFormat, pixel::Rgb{}, [&](auto traits) {
        return decltype(traits)::Load(dc.Row(y) + x * decltype(traits)::kBytes);
    });
}

DirtyRect Dirty(const CDirectDrawSurface& s) {
    DirtyRect r;
    s.GetDirtyRect(&r);
    return r;
}

// Surfaces of an 8888 display, or of a display the engine cannot draw in (the 24-bit picture).
class SurfaceBlitTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        auto& backend = platform::headless::InstallHeadless();
        // The 8-bit layout without masks has no drawable format code, which leads to the picture
        // fallback. It must be set before the primary surface is created.
        backend.presenter().SetPixelLayout(GetParam() ? platform::kLayoutXrgb8888
                                                      : platform::PixelLayout{8, 0, 0, 0});
        ASSERT_EQ(GetDirectDrawManager().Init(0, 0), 0);
        ASSERT_EQ(GetDirectDrawManager().CreatePrimarySurface(primary_), 0);
        ASSERT_EQ(a_.Create(8, 6, kSystemMemory), 0);
        ASSERT_EQ(b_.Create(8, 6, kSystemMemory), 0);
        a_.Fill(10, 20, 30);
        b_.Fill(200, 100, 50);
        // Setting up must leave no dirty area, so that the tests see just the marks of their own
        // calls.
        a_.ClearDirtyRect();
        b_.ClearDirtyRect();
    }
    void TearDown() override { GetDirectDrawManager().ClearSurfaces(); }

    bool Display() const { return GetParam(); }

    CDirectDrawSurface primary_, a_, b_;
};

TEST_P(SurfaceBlitTest, CopiesMarkWhatTheyDrawDirty) {
    // Starting at x -2, a width of 5 leaves columns 0 to 2, and rows 3 to 7 end at the surface's
    // height of 6. The dirty rectangle is the clipped one, {0, 3, 3, 6}, and column 3 keeps its
    // old colour.
    EXPECT_EQ(a_.BitBlt(-2, 3, 5, 5, b_, 0, 0, 0), 0);
    EXPECT_EQ(PixelAt(a_, 0, 3), (pixel::Rgb{200, 100, 50}));
    EXPECT_EQ(PixelAt(a_, 3, 3), (pixel::Rgb{10, 20, 30}));
    // The picture keeps no dirty rectangle of its own.
    EXPECT_EQ(Dirty(a_), Display() ? (DirtyRect{0, 3, 3, 6}) : DirtyRect{});

    a_.ClearDirtyRect();
    // From x 6 a width of 4 would reach 10; it is cut to 8.
    EXPECT_EQ(a_.KeyRecolorBlt(6, 0, 4, 1, b_, 0, 0, 1, 2, 3), 0);
    EXPECT_EQ(Dirty(a_), Display() ? (DirtyRect{6, 0, 8, 1}) : DirtyRect{});

    // Blends and pixel operations leave the dirty rectangle to their callers.
    a_.ClearDirtyRect();
    // Half weight in the source's alpha plane makes the blend change pixels, yet the dirty
    // rectangle has to stay empty.
    b_.GetAlphaPlane()->Fill(128);
    EXPECT_EQ(a_.BitBltAlpha(0, 0, 8, 6, b_, 0, 0, 255), 0);
    EXPECT_EQ(a_.ScreenBlt(0, 0, 8, 6, b_, 0, 0), 0);
    EXPECT_EQ(a_.FillRectAlpha(0, 0, 8, 6, 10, 1, 2, 3), 0);
    EXPECT_FALSE(a_.HasDirtyRect());
}

TEST_P(SurfaceBlitTest, BlendBltReportsTheBlendedRectangle) {
    CDirectDrawSurface out;
    ASSERT_EQ(out.Create(8, 6, kSystemMemory), 0);
    DirtyRect blended;
    // The width of 10 from x 2 is cut at 8, and the caller gets this clipped area back through the
    // first argument on both kinds of surface.
    EXPECT_EQ(out.BlendBlt(&blended, a_, 2, 1, 10, 2, b_, 0, 0, 128), 0);
    EXPECT_EQ(blended, (DirtyRect{2, 1, 8, 3}));
    EXPECT_EQ(Dirty(out), Display() ? (DirtyRect{2, 1, 8, 3}) : DirtyRect{});
    if (Display()) {
        // Weight 255 is an opaque copy of `to`: nothing counts as blended, the copy is dirty.
        out.ClearDirtyRect();
        EXPECT_EQ(out.BlendBlt(&blended, a_, 0, 4, 3, 2, b_, 0, 0, 255), 0);
        EXPECT_EQ(blended, DirtyRect{});
        EXPECT_EQ(Dirty(out), (DirtyRect{0, 4, 3, 6}));
        EXPECT_EQ(PixelAt(out, 2, 5), (pixel::Rgb{200, 100, 50}));
    }
}

TEST_P(SurfaceBlitTest, MaskBlendMarksTheWholeSurfaceAndChecksTheMap) {
    CAlphaPlane weights;
    ASSERT_EQ(weights.Create(8, 6), 0);
    weights.Fill(255);
    // The destination is also the first source, so blending in place has to work. Unlike the
    // copies above, this marks the whole surface in the picture case too.
    EXPECT_EQ(a_.MaskBlend(a_, b_, weights), 0);
    EXPECT_EQ(Dirty(a_), (DirtyRect{0, 0, 8, 6}));
    CAlphaPlane small;
    // One row short of the surface's 6: a weight plane of another size is refused with 2.
    ASSERT_EQ(small.Create(8, 5), 0);
    EXPECT_EQ(a_.MaskBlend(a_, b_, small), 2);
}

TEST_P(SurfaceBlitTest, AlphaBlitFromASurfaceWithoutPlaneFails) {
    // Without the plane the alpha mode has no weights to read; the call must fail before it
    // changes the destination.
    b_.GetAlphaPlane()->Destroy();
    EXPECT_EQ(a_.BitBlt(0, 0, 8, 6, b_, 0, 0, blit::kModeAlpha), blit::kNoAlphaPlane);
    EXPECT_EQ(PixelAt(a_, 1, 1), (pixel::Rgb{10, 20, 30}));
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceBlitTest, testing::Bool(),
                         [](const auto& test) { return test.param ? "Display8888" : "Picture"; });

TEST(SurfaceBlit, MissingPixelsAnswerTheirCodes) {
    auto& backend = platform::headless::InstallHeadless();
    backend.presenter().SetPixelLayout(platform::kLayoutXrgb8888);
    ASSERT_EQ(GetDirectDrawManager().Init(0, 0), 0);
    CDirectDrawSurface primary, made, empty;
    ASSERT_EQ(GetDirectDrawManager().CreatePrimarySurface(primary), 0);
    ASSERT_EQ(made.Create(4, 4, kSystemMemory), 0);
    // The surface was not created, but its format matches the display, so the calls fail for want
    // of pixels and not because of a format mismatch. The code for that differs between calls: 3,
    // 2 or 1.
    empty.SetPixelFormat(8888);
    EXPECT_EQ(made.BitBlt(0, 0, 4, 4, empty, 0, 0, 0), 3);
    EXPECT_EQ(made.KeyRecolorBlt(0, 0, 4, 4, empty, 0, 0, 1, 2, 3), 3);
    EXPECT_EQ(made.ScreenBlt(0, 0, 4, 4, empty, 0, 0), 2);
    EXPECT_EQ(made.ZoomAlphaBlt(0, 0, empty, 1024), 2);
    EXPECT_EQ(empty.DrawLightLine(0, 0, 3, 3, 100), 1);
    // No fixture does this here, so the shared list is emptied before the local surfaces go out of
    // scope.
    GetDirectDrawManager().ClearSurfaces();
}

}  // namespace
