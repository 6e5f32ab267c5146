/*
 * Checks transitions that turn one full-screen picture into another under the control of an alpha
 * mask: a threshold with a soft edge, a hard or soft blind, a cross-fade and a sliding gradient.
 * The screen tests run inside WithApp, start a transition with both pictures and an owner to call
 * back, advance time with Frame and compare single pixels. They repeat for each drawable screen
 * format, so expected colours go through the same rounding as the pixels. The plain tests check
 * the weight, rectangle and step arithmetic by itself.
 */
#include "presentation/mask_transitions.h"

#include <functional>
#include <optional>

#include "engine/pixel_format.h"
#include "platform/cpu.h"
#include "tests/presentation/transition_fixture.h"

namespace {

using namespace presentation_testing;

// The colour as a pixel of `code` keeps it.
pixel::Rgb Quantised(int code, pixel::Rgb c) {
    // Storing and loading drops the low bits that the format has no room for, so the result can be
    // compared for equality with a pixel read from the screen.
    uint8_t bytes[4] = {};
    return pixel::Dispatch(code, pixel::Rgb{}, [&](auto traits) {
        decltype(traits)::Store(bytes, c);
        return decltype(traits)::Load(bytes);
    });
}

// (a * w + b * (255 - w)) >> 8 per channel, as the rule mask's soft edge draws.
pixel::Rgb EdgeBlend(pixel::Rgb a, pixel::Rgb b, int w) {
    // The two weights add up to 255 while the shift divides by 256, so even equal inputs lose a
    // little: 200 and 200 give 51000 >> 8 = 199. That is why the tests expect the untouched
    // pictures at the full weights and use this formula only between them.
    auto mix = [w](int p, int q) { return static_cast<uint8_t>((p * w + q * (255 - w)) >> 8); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

class MaskTest : public TransitionTest {
protected:
    void MakeMask(CAlphaPlane& mask, uint8_t value, int w = kWidth, int h = kHeight) {
        // A failed ASSERT returns from this helper only; the calling test continues.
        ASSERT_EQ(mask.Create(w, h), 0);
        mask.Fill(value);
    }
    // What MaskBlend draws for a constant weight, for the blends whose rounding is the
    // blitter's.
    pixel::Rgb MaskBlended(uint8_t weight) {
        CDirectDrawSurface out;
        CAlphaPlane weights;
        EXPECT_EQ(out.Create(kWidth, kHeight, kSystemMemory), 0);
        MakeMask(weights, weight);
        // The weight counts for the second argument here: 0 leaves the old picture and 255 gives
        // the new one. The table of the threshold test below counts the other way round.
        out.MaskBlend(oldPicture, newPicture, weights);
        return PixelAt(out, 3, 3);
    }
    int Code() const { return GetParam().code; }
};

using MaskCrossTest = MaskTest;

// The suite name is an alias of the shared fixture, and the INSTANTIATE line further down has to
// use the same name for these tests to run.
TEST_P(MaskCrossTest, PixelsTurnByTheirMaskValueBehindASoftEdge) {
    // With d = mask - threshold, the first picture's weight is 36 * d for d from 1 to 7, the full
    // 255 from d = 8 on, and 0 at d = 0. Mask 100 at threshold 96 has d = 4 and weight 144.
    struct Case {
        uint8_t mask;
        int threshold;
        int weight;  // of the first picture: 255 first alone, 0 second alone
    };
    const Case cases[] = {
        {100, 92, 255}, {100, 93, 252}, {100, 96, 144}, {100, 99, 36},
        {100, 100, 0},  {0, 0, 0},      {255, 0, 255},  {255, 254, 36},
    };
    WithApp([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << int{c.mask} << " at " << c.threshold);
            CAlphaPlane mask;
            MakeMask(mask, c.mask);
            // A colour that belongs to neither picture shows which pixels the draw left alone.
            screen->Fill(7, 7, 7);
            // Called directly with a threshold, so no running transition or clock is involved.
            CUpdateMaskCross::DrawMask(mask, *screen, oldPicture, newPicture, c.threshold);
            // The ends compare with the pictures themselves, because blending at full weight would
            // darken them by the shift.
            const pixel::Rgb expected = c.weight == 255 ? Old()
                                        : c.weight == 0
                                            ? New()
                                            : Quantised(Code(), EdgeBlend(Old(), New(), c.weight));
            EXPECT_EQ(At(0, 0), expected);
            EXPECT_EQ(At(1023, 767), expected) << "every row at its own pitch";
            // The screen is wider than the 1024 pixels of the picture, and the extra columns must
            // keep their fill.
            EXPECT_EQ(At(1024, 767), Quantised(Code(), {7, 7, 7})) << "right of the picture";
        }
    });
}

TEST_P(MaskCrossTest, RunsOverItsDurationForwardAndReversed) {
    WithApp([&] {
        CAlphaPlane mask;
        MakeMask(mask, 0);
        // Row 0 becomes a ramp from 0 at the left to 255 at x 1023, four pixels to a value. The
        // other rows stay 0.
        for (int x = 0; x < kWidth; ++x)
            mask.GetRow(0)[x] = static_cast<uint8_t>(x / 4);
        CUpdateMaskCross cross;
        ASSERT_EQ(
            cross.Start(1000, &mask, screen, &oldPicture, &newPicture, 0, &owner, &Owner::OnDone),
            1);
        Frame(0);
        EXPECT_EQ(At(0, 0), New()) << "mask 0 turns at threshold 0";
        EXPECT_EQ(At(1023, 0), Old());
        // The whole second is still left, since the frame before advanced no time.
        EXPECT_EQ(MsUntilEnded(cross), 1000u);
        EXPECT_EQ(At(1023, 0), New());

        // The same object starts again after its end, now with the reverse flag set.
        ASSERT_EQ(
            cross.Start(1000, &mask, screen, &oldPicture, &newPicture, 1, &owner, &Owner::OnDone),
            1);
        Frame(0);
        EXPECT_EQ(At(1023, 0), Old()) << "reversed, at threshold 255 nothing has turned";
        // Halfway the threshold is near the middle of its range, so value 255 has turned and value
        // 0 has not.
        Frame(500);
        EXPECT_EQ(At(1023, 0), New()) << "the bright pixels turn first";
        EXPECT_EQ(At(0, 0), Old());
        EXPECT_EQ(MsUntilEnded(cross), 500u);
        EXPECT_EQ(At(0, 0), New());
        // One callback for each of the two runs.
        EXPECT_EQ(owner.calls, 2);
    });
}

TEST_P(MaskCrossTest, AMissingOrMisSizedMaskRefusesAndShowsTheNewPicture) {
    WithApp([&] {
        CAlphaPlane small, empty;
        MakeMask(small, 0, 640, 480);
        CUpdateMaskCross cross;
        // A mask of the wrong size, one never created, and none at all. The cast is needed because
        // the list elements must share one type.
        for (const CAlphaPlane* mask : {&small, &empty, static_cast<CAlphaPlane*>(nullptr)}) {
            screen->Fill(7, 7, 7);
            EXPECT_EQ(cross.Start(1000, mask, screen, &oldPicture, &newPicture, 0, &owner,
                                  &Owner::OnDone),
                      0);
            EXPECT_FALSE(cross.IsRunning());
            // A refused start still puts the new picture up, so the caller ends with the right
            // screen although nothing runs.
            EXPECT_EQ(At(1023, 767), New());
        }
        Frame(1);
        // No callback follows a refusal; a caller has to look at the returned 0 instead of waiting
        // for the owner to be called.
        EXPECT_EQ(owner.calls, 0);
    });
}

TEST_P(MaskCrossTest, ASkipShowsTheNewPicture) {
    WithApp([&] {
        CAlphaPlane mask;
        MakeMask(mask, 200);
        CUpdateMaskCross cross;
        cross.Start(1000, &mask, screen, &oldPicture, &newPicture, 0, &owner, &Owner::OnDone);
        Frame(10);
        // Only 10 of the 1000 ms have passed, so a new picture at this point can come from nothing
        // but the skip.
        Click(cross);
        Frame(1);
        EXPECT_EQ(At(512, 384), New());
        EXPECT_EQ(owner.calls, 1);
    });
}

// Runs the suite once per drawable screen format, with the format's name in the test name.
INSTANTIATE_TEST_SUITE_P(Screens, MaskCrossTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);

using ImageBlindTest = MaskTest;

TEST_P(ImageBlindTest, HardAndSoftSwitchesFollowMaskValuePlusStep) {
    // What counts is the sum of mask and step. The hard switch turns at 255: 200 + 54 is still
    // old, 200 + 55 is new. The soft one starts after 235, and its tabled weights fit 35 + 11 *
    // (sum - 235): sum 236 gives 46, 240 gives 90 and 255 gives 255.
    struct Case {
        int soft;
        uint8_t mask;
        uint32_t step;
        int weight;  // of the new picture
    };
    // 256 ms: one step a millisecond.
    const Case cases[] = {
        {0, 200, 54, 0},  {0, 200, 55, 255}, {1, 200, 35, 0},
        {1, 200, 36, 46}, {1, 200, 40, 90},  {1, 200, 55, 255},
    };
    WithApp([&] {
        CAlphaPlane mask;
        CUpdateImageBlind blind;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "soft " << c.soft << " step " << c.step);
            // The transition of the case before is still running and was given this mask, so no
            // frame may run between here and the next Start.
            mask.Destroy();
            MakeMask(mask, c.mask);
            ASSERT_EQ(blind.Start(256, &mask, screen, &oldPicture, &newPicture, c.soft, &owner,
                                  &Owner::OnDone),
                      1);
            Frame(c.step);
            EXPECT_EQ(At(1023, 767), MaskBlended(static_cast<uint8_t>(c.weight)));
        }
        // The last case stops at step 55 of its run; cancelling ends it before the mask and the
        // transition go out of scope.
        blind.Cancel();
    });
}

TEST_P(ImageBlindTest, WeightsOfAnEarlierRunDoNotCarryOver) {
    WithApp([&] {
        CAlphaPlane bright, dark;
        MakeMask(bright, 255);
        MakeMask(dark, 0);
        CUpdateImageBlind blind;
        blind.Start(256, &bright, screen, &oldPicture, &newPicture, 0, &owner, &Owner::OnDone);
        Frame(10);
        // The bright mask has switched fully, leaving weights of 255 that the next run must not
        // inherit.
        EXPECT_EQ(At(3, 3), MaskBlended(255));
        blind.End();  // as an owner going away ends it, without the skip's clean-up
        blind.Start(256, &dark, screen, &oldPicture, &newPicture, 0, &owner, &Owner::OnDone);
        Frame(10);
        EXPECT_EQ(At(3, 3), MaskBlended(0)) << "a dark mask switches only at the last step";
        // The run ends at step 255, when even mask 0 reaches the sum of 255. Ten steps are done,
        // so 245 ms remain and not 246.
        EXPECT_EQ(MsUntilEnded(blind), 245u);
        // Both the explicit End and the natural end called the owner.
        EXPECT_EQ(owner.calls, 2);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, ImageBlindTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);

// Both rounding forms of the blends, on every screen format.
class ImageCrossTest : public MaskTest {
protected:
    // The override outlives a single test, so it is taken back here or later tests would run with
    // the last forced setting.
    void TearDown() override { platform::OverrideMmx(std::nullopt); }
};

TEST(ImageCrossWeight, GrowsToTheMaskValueThenFillsToFull) {
    for (bool extension : {false, true}) {
        // Covers each mask value at the three fixed points. For mask 128 the weight is 0 at step
        // 0, 128 at step 255 and 255 at step 511; the extension form may be off by one at the last
        // two.
        for (int m = 0; m < 256; ++m) {
            EXPECT_EQ(CUpdateImageCross::Weight(m, 0, extension), 0);
            EXPECT_NEAR(CUpdateImageCross::Weight(m, 511, extension), 255, extension ? 1 : 0);
            EXPECT_NEAR(CUpdateImageCross::Weight(m, 255, extension), m, extension ? 1 : 0);
            // The shifts by 8 in place of divisions by 255 stay within two levels.
            for (int p = 0; p < 512; p += 7)
                EXPECT_NEAR(CUpdateImageCross::Weight(m, p, true),
                            CUpdateImageCross::Weight(m, p, false), 2);
        }
    }
}

TEST_P(ImageCrossTest, WeightsAt255AreTheMaskAndAt511Full) {
    WithApp([&] {
        CAlphaPlane mask;
        MakeMask(mask, 128);
        CUpdateImageCross cross;
        for (bool extension : {false, true}) {
            SCOPED_TRACE(extension);
            // Forces each form in turn, so both are tested whatever the processor running the test
            // supports.
            platform::OverrideMmx(extension);
            // 512 ms: one step a millisecond.
            ASSERT_EQ(
                cross.Start(512, &mask, screen, &oldPicture, &newPicture, &owner, &Owner::OnDone),
                1);
            Frame(255);
            EXPECT_EQ(At(1023, 767), MaskBlended(CUpdateImageCross::Weight(128, 255, extension)));
            // The run ends at step 511, not 512, which leaves 511 - 255 = 256 ms.
            EXPECT_EQ(MsUntilEnded(cross), 256u);
            EXPECT_EQ(At(1023, 767), New());
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, ImageCrossTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);

// What the threshold switch and the soft cross share: until their first step the old picture
// shows, and a skip shows the new one and calls back once.
using SteppedMaskTest = MaskTest;

TEST_P(SteppedMaskTest, TheOldPictureShowsUntilTheFirstStepAndASkipShowsTheNew) {
    WithApp([&] {
        CAlphaPlane mask;
        // At 255 the blind's sum would reach its switching point at step 0 already. Seeing the old
        // picture at 9 ms therefore shows that the mask is not applied before the first step.
        MakeMask(mask, 255);
        CUpdateImageBlind blind;
        CUpdateImageCross cross;
        // Ten milliseconds a step for both.
        const std::function<void()> starts[] = {
            [&] {
                blind.Start(2560, &mask, screen, &oldPicture, &newPicture, 0, &owner,
                            &Owner::OnDone);
            },
            [&] {
                cross.Start(5120, &mask, screen, &oldPicture, &newPicture, &owner, &Owner::OnDone);
            },
        };
        // The order must match that of the start functions, as one index picks from both arrays.
        CMaskTransition* const runs[] = {&blind, &cross};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            // The owner is shared by the two runs, so the count begins anew for each.
            owner.calls = 0;
            // The fill proves that Start or the first frame really draws the old picture and does
            // not merely leave the screen as it was.
            screen->Fill(7, 7, 7);
            starts[i]();
            Frame(9);
            EXPECT_EQ(At(512, 384), Old());
            Click(*runs[i]);
            Frame(1);
            EXPECT_EQ(At(512, 384), New());
            EXPECT_EQ(owner.calls, 1);
            EXPECT_EQ(runs[i]->IsRunning(), 0);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, SteppedMaskTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);

using DirectionTest = MaskTest;

// Right and bottom edges are exclusive: rectangles that only touch at x 10 or y 10 share no pixel.
// The last case clips a rectangle that is still mostly off the left side, as a gradient sliding in
// would be.
TEST(ImageCrossDirection, RectanglesOverlapOnlyWhenTheyShareArea) {
    struct Case {
        DirtyRect a, b;
        int overlap;
        DirtyRect out;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, 1, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 0, {-1, -1, -1, -1}},
        {{0, 0, 10, 10}, {0, 10, 10, 20}, 0, {-1, -1, -1, -1}},
        {{-100, 0, 8, 768}, {0, 0, 1024, 768}, 1, {0, 0, 8, 768}},
    };
    for (const Case& c : cases) {
        // Preset to -1 so that the cases without overlap show the output was not written.
        DirtyRect out{-1, -1, -1, -1};
        EXPECT_EQ(CUpdateImageCross_Direction::IntersectRect(&out, c.a, c.b), c.overlap);
        EXPECT_EQ(out, c.out);
    }
    // Three sides of the screen at 8 pixels a step: 3 * 1024 / 8 = 384 horizontally and 3 * 768 /
    // 8 = 288 vertically.
    EXPECT_EQ(CUpdateImageCross_Direction::StepCount(CUpdateImageCross_Direction::kLeft), 384);
    EXPECT_EQ(CUpdateImageCross_Direction::StepCount(CUpdateImageCross_Direction::kBottom), 288);
}

TEST_P(DirectionTest, TheGradientSlidesInEightPixelsAStepAndEndsOnTime) {
    struct Case {
        int direction;
        int insideX, insideY;  // covered by the gradient after the first step
        int aheadX, aheadY;    // just ahead of it
        int farX, farY;        // on the far side of the screen
    };
    // After one step the gradient covers an 8-pixel strip along its starting edge, so pixels 7 and
    // 8, or 1016 and 1015, lie on either side of its front.
    const Case cases[] = {
        {CUpdateImageCross_Direction::kLeft, 7, 100, 8, 100, 1023, 100},
        {CUpdateImageCross_Direction::kRight, 1016, 100, 1015, 100, 0, 100},
        {CUpdateImageCross_Direction::kTop, 100, 7, 100, 8, 100, 767},
        {CUpdateImageCross_Direction::kBottom, 100, 760, 100, 759, 100, 0},
    };
    WithApp([&] {
        CAlphaPlane gradient;
        MakeMask(gradient, 128);
        CUpdateImageCross_Direction wipe;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.direction);
            const int steps = CUpdateImageCross_Direction::StepCount(c.direction);
            // One step every 2 ms.
            ASSERT_EQ(wipe.Start(2 * steps, &gradient, screen, &oldPicture, &newPicture,
                                 c.direction, &owner, &Owner::OnDone),
                      1);
            // At 1 ms the first step has not come yet, and the old picture shows even where the
            // gradient will enter.
            Frame(1);
            EXPECT_EQ(At(c.insideX, c.insideY), Old());
            Frame(1);
            EXPECT_EQ(At(c.insideX, c.insideY), MaskBlended(128));
            // Ahead of the gradient the weight is 0, which still goes through the blend and its
            // rounding.
            EXPECT_EQ(At(c.aheadX, c.aheadY), MaskBlended(0));
            // The gradient has left the screen after a quarter of the side in steps, two thirds
            // of the way; the new picture then stands until the end.
            const int gone = steps * 8 / 3 / 4;
            // For a horizontal wipe `gone` is 256. With the 2 ms already spent this reaches 511
            // ms, step 255, where the gradient begins at x 255 * 8 - 1024 = 1016 and still covers
            // the far edge. One more millisecond moves it to 1024, off the screen.
            Frame(2 * gone - 3);
            EXPECT_EQ(At(c.farX, c.farY), MaskBlended(128));
            Frame(1);
            EXPECT_EQ(At(c.farX, c.farY), MaskBlended(255));
            EXPECT_EQ(At(512, 384), MaskBlended(255));
            EXPECT_TRUE(wipe.IsRunning());
            // Horizontally 768 - 512 = 256 ms remain, during which the new picture simply stands.
            EXPECT_EQ(MsUntilEnded(wipe), static_cast<uint32_t>(2 * steps - 2 * gone));
            EXPECT_EQ(At(512, 384), New());
        }
        EXPECT_EQ(owner.calls, 4);
    });
}

TEST_P(DirectionTest, AGradientOfItsOwnSizeLeavesTheRestToItsSides) {
    WithApp([&] {
        CAlphaPlane gradient;
        MakeMask(gradient, 128, 64, 400);
        CUpdateImageCross_Direction wipe;
        // 768 ms over 384 steps makes 2 ms a step. The gradient is 64 x 400, smaller than the
        // screen both ways.
        wipe.Start(768, &gradient, screen, &oldPicture, &newPicture,
                   CUpdateImageCross_Direction::kLeft, &owner, &Owner::OnDone);
        Frame(2 * 10);  // step 10: the gradient covers x 16 to 79
        // Row 500 is below the gradient's 400 rows, yet it turns new as well once the gradient's
        // trailing edge has passed that column.
        EXPECT_EQ(At(15, 500), MaskBlended(255)) << "passed";
        EXPECT_EQ(At(16, 100), MaskBlended(128));
        EXPECT_EQ(At(16, 500), MaskBlended(0)) << "beside the gradient";
        EXPECT_EQ(At(80, 100), MaskBlended(0)) << "ahead";
    });
}

TEST_P(DirectionTest, ABadDirectionOrNoGradientRefuses) {
    WithApp([&] {
        CAlphaPlane gradient, empty;
        MakeMask(gradient, 128);
        CUpdateImageCross_Direction wipe;
        // Direction 4 lies outside the accepted range. As with a bad mask, the new picture is
        // shown and the owner is not called.
        EXPECT_EQ(
            wipe.Start(500, &gradient, screen, &oldPicture, &newPicture, 4, &owner, &Owner::OnDone),
            0);
        EXPECT_EQ(At(3, 3), New());
        EXPECT_EQ(
            wipe.Start(500, &empty, screen, &oldPicture, &newPicture, 0, &owner, &Owner::OnDone),
            0);
        Frame(1);
        EXPECT_FALSE(wipe.IsRunning());
        EXPECT_EQ(owner.calls, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, DirectionTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);

}  // namespace
