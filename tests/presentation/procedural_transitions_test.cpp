/*
 * Drives the blind, circle, pattern and water transitions through simulated time and compares
 * screen pixels with reference colours, for each drawable screen format. A test starts a
 * transition inside WithApp, advances the clock with Frame, reads pixels with At, and lets
 * MsUntilEnded run out the rest. The shared owner counts the completion calls, which tells a
 * finished run from a refused or cancelled one. Blind and water also need the work surface, which
 * has to be created before Start.
 */
#include "presentation/procedural_transitions.h"

#include <optional>

#include "engine/math_table.h"
#include "platform/cpu.h"
#include "tests/presentation/transition_fixture.h"

namespace {

using namespace presentation_testing;

class ProceduralTest : public TransitionTest {
protected:
    // What MaskBlend draws for a constant weight.
    pixel::Rgb MaskBlended(uint8_t weight) {
        // The expected colour goes through a real MaskBlend, so it carries the same rounding as
        // the format under test. It is read at (3, 3) but compared elsewhere, so the two pictures
        // must look alike at both places.
        CDirectDrawSurface out;
        CAlphaPlane weights;
        EXPECT_EQ(out.Create(kWidth, kHeight, kSystemMemory), 0);
        EXPECT_EQ(weights.Create(kWidth, kHeight), 0);
        weights.Fill(weight);
        out.MaskBlend(oldPicture, newPicture, weights);
        return PixelAt(out, 3, 3);
    }
    // Starts without pixels; a test that passes it to Start calls Create first.
    CDirectDrawSurface work;
};

using BlindTest = ProceduralTest;

// Strip k is 16 pixels wide and begins at step k, so its column c is new once c <= step - k. At
// step 15, strip 1 has columns 0 to 14, making x = 30 new and x = 31 old. The last strip, 63,
// fills at step 63 + 15 = 78.
TEST_P(BlindTest, StripsFillAColumnAStepBehindTheFront) {
    struct Check {
        uint32_t step;
        int x;
        bool isNew;
    };
    // 1000 ms: 80 steps of 12 ms.
    const Check checks[] = {
        {1, 1, true},   {1, 2, false},   {15, 15, true},    {15, 16, true},
        {15, 30, true}, {15, 31, false}, {77, 1023, false}, {78, 1023, true},
    };
    WithApp([&] {
        ASSERT_EQ(work.Create(kWidth, kHeight, kSystemMemory), 0);
        CUpdateBlind blind;
        ASSERT_EQ(blind.Start(1000, 0, 0, screen, &oldPicture, &newPicture, &work, &owner,
                              &Owner::OnDone),
                  1);
        uint32_t at = 0;
        for (const Check& c : checks) {
            SCOPED_TRACE(testing::Message() << "step " << c.step << " x " << c.x);
            // Frame takes the time since the previous frame, so the check's absolute time is
            // turned into a difference; two checks of one step give Frame(0).
            Frame(c.step * 12 - at);
            at = c.step * 12;
            EXPECT_EQ(At(c.x, 700), c.isNew ? New() : Old());
        }
        // Two of the 80 steps remain. Since 1000 / 80 is cut to 12, the run ends at 960 ms.
        EXPECT_EQ(MsUntilEnded(blind), 2u * 12);
        EXPECT_EQ(owner.calls, 1);
    });
}

TEST_P(BlindTest, ASlowFrameCatchesUpTheStepsItMissed) {
    WithApp([&] {
        ASSERT_EQ(work.Create(kWidth, kHeight, kSystemMemory), 0);
        CUpdateBlind blind;
        blind.Start(1000, 0, 0, screen, &oldPicture, &newPicture, &work, &owner, &Owner::OnDone);
        Frame(10 * 12);
        // Strip 20 had not begun at step 10 and is due to finish at step 35, so its columns must
        // all be drawn within this one frame. Strip 40 has just begun and shows column 0 alone.
        Frame(30 * 12);  // from step 10 to step 40
        EXPECT_EQ(At(20 * 16 + 15, 0), New()) << "strip 20 was completed by the pass of step 35";
        EXPECT_EQ(At(40 * 16 + 1, 0), Old());
    });
}

TEST_P(BlindTest, BandsBlendInTheirAlphaMode) {
    WithApp([&] {
        ASSERT_EQ(work.Create(kWidth, kHeight, kSystemMemory), 0);
        CDirectDrawSurface expected;
        ASSERT_EQ(expected.Create(kWidth, kHeight, kSystemMemory), 0);
        DirtyRect unused;
        // A band's mode is 15 plus 16 for each step it lies behind the front: 31 for one step, 47
        // for two. The two rectangles hold these references one above the other.
        expected.BlendBlt(&unused, oldPicture, 0, 0, 4, 4, newPicture, 0, 0, 15 + 16);
        expected.BlendBlt(&unused, oldPicture, 0, 4, 4, 4, newPicture, 0, 0, 15 + 32);
        CUpdateBlind blind;
        // Horizontal bands: 64 steps of 15 ms over 960 ms.
        blind.Start(960, 1, 1, screen, &oldPicture, &newPicture, &work, &owner, &Owner::OnDone);
        Frame(15);
        Frame(15);  // step 2: band 0 two steps behind the front, band 1 one
        EXPECT_EQ(At(1000, 16), PixelAt(expected, 0, 0));
        EXPECT_EQ(At(1000, 15), PixelAt(expected, 0, 4));
        EXPECT_EQ(At(1000, 16 * 3), Old());
        EXPECT_EQ(MsUntilEnded(blind), 960u - 30);
        EXPECT_EQ(At(1000, 767), New());
    });
}

// The aliases name one class, but the suite takes its name from the token in TEST_P, so each alias
// needs its own instantiation.
INSTANTIATE_TEST_SUITE_P(Screens, BlindTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);

using CircleTest = ProceduralTest;

TEST_P(CircleTest, TheWipeStartsAtTheCentreAndTheCornersTurnLast) {
    WithApp([&] {
        // Pins the table entry for column 512, row 384 first, because the weight of 174 expected
        // below depends on it.
        ASSERT_EQ(g_MathTable().rippleTable[384 * kWidth + 512], 861);
        CUpdateCircle wipe;
        ASSERT_EQ(wipe.Start(1000, CUpdateCircle::kModeWipe, screen, &oldPicture, &newPicture,
                             &owner, &Owner::OnDone),
                  1);
        Frame(0);
        EXPECT_EQ(At(513, 385), MaskBlended(174)) << "level 861 gives alpha 174";
        EXPECT_EQ(At(0, 0), MaskBlended(0));
        // At 350 ms the centre is fully new while the corner has not begun to change.
        Frame(350);
        EXPECT_EQ(At(512, 384), MaskBlended(255));
        EXPECT_EQ(At(0, 0), MaskBlended(0));
        EXPECT_EQ(MsUntilEnded(wipe), 650u);
        EXPECT_EQ(At(0, 0), MaskBlended(255));
        EXPECT_EQ(owner.calls, 1);
    });
}

TEST_P(CircleTest, TheCircleLastsOneAndAHalfTimesItsDurationAndASkipKeepsTheFrame) {
    WithApp([&] {
        CUpdateCircle circle;
        circle.Start(1000, CUpdateCircle::kModeCircle, screen, &oldPicture, &newPicture, &owner,
                     &Owner::OnDone);
        EXPECT_EQ(MsUntilEnded(circle), 1500u);
        // The same object starts again after its first run has ended. The owner's count carries
        // on, so the natural end and the skip together make 2.
        circle.Start(1000, 7, screen, &oldPicture, &newPicture, &owner, &Owner::OnDone);
        Frame(300);
        // Read before the click, so that a jump to the finished picture would show as a
        // difference.
        const pixel::Rgb last = At(700, 100);
        Click(circle);
        Frame(1);
        EXPECT_FALSE(circle.IsRunning());
        EXPECT_EQ(At(700, 100), last);
        EXPECT_EQ(owner.calls, 2);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, CircleTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);

class PatternTest : public ProceduralTest {
protected:
    // Three frames of `cell` pixels: clear, opaque white, clear.
    void MakePattern(int cell) {
        ASSERT_EQ(pattern.Create(3 * cell, cell, kSystemMemory), 0);
        pattern.Fill(255, 255, 255);
        // The colour is white throughout and the alpha alone tells the frames apart. The whole
        // plane is cleared before the middle cell is made opaque.
        pattern.GetAlphaPlane()->Fill(0);
        pattern.GetAlphaPlane()->FillRect(cell, 0, cell, cell, 255);
    }
    CDirectDrawSurface pattern;
};

TEST_P(PatternTest, CellsCoverTheScreenAndTheLastFrameIsThePlainPicture) {
    WithApp([&] {
        MakePattern(100);
        CUpdatePattern wipe;
        // The script's three frames plus the one past the strip, 100 ms a frame.
        ASSERT_EQ(
            wipe.Start(400, 4, 100, 100, screen, &newPicture, &pattern, &owner, &Owner::OnDone), 1);
        // Columns round down and rows round up: 1024 / 100 gives 10, leaving x = 1000 to 1023
        // uncovered, and 768 / 100 gives 8, the last row cut after 68 pixels.
        EXPECT_EQ(wipe.GetColumns(), 10);
        EXPECT_EQ(wipe.GetRows(), 8);
        Frame(100);
        const pixel::Rgb white = PixelAt(pattern, 0, 0);
        EXPECT_EQ(At(999, 767), white) << "the last row is cut at the bottom edge";
        EXPECT_EQ(At(1000, 10), New()) << "beyond the grid: the new picture";
        EXPECT_EQ(At(1024, 10), (pixel::Rgb{PixelAt(*screen, 1024, 10)}));
        Frame(100);
        EXPECT_EQ(At(999, 767), New()) << "frame 2 is clear";
        // The run ends on reaching frame 3 at 300 ms, not after the full 400.
        EXPECT_EQ(MsUntilEnded(wipe), 100u);
        EXPECT_EQ(At(50, 50), New());
        EXPECT_EQ(owner.calls, 1);
    });
}

TEST_P(PatternTest, ImpossibleFramesOrCellsRefuse) {
    struct Case {
        int frames, cellW, cellH;
    };
    // The 5000-pixel cell is wider than the screen, so not even one column would fit.
    const Case cases[] = {{0, 64, 64}, {-3, 64, 64}, {4, 0, 64}, {4, 64, -1}, {4, 5000, 64}};
    WithApp([&] {
        MakePattern(64);
        CUpdatePattern wipe;
        for (const Case& c : cases) {
            // Repainted for each case, so a new picture left by the previous refusal cannot
            // satisfy the check.
            screen->Fill(7, 7, 7);
            EXPECT_EQ(wipe.Start(500, c.frames, c.cellW, c.cellH, screen, &newPicture, &pattern,
                                 &owner, &Owner::OnDone),
                      0);
            EXPECT_EQ(At(1023, 767), New());
        }
        ASSERT_EQ(wipe.Start(500, 4, 64, 64, screen, &newPicture, &pattern, &owner, &Owner::OnDone),
                  1);
        EXPECT_EQ(wipe.GetColumns(), 16);
        EXPECT_EQ(wipe.GetRows(), 12);
        // Cancelling does not call the owner, and neither did the five refusals.
        wipe.Cancel();
        EXPECT_EQ(owner.calls, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, PatternTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);

using WaterTest = ProceduralTest;

TEST(WaterAmplitude, RisesToMidWayAndFallsBack) {
    // Doubles c up to 127, then doubles 255 - c: 200 gives 2 x 55 = 110.
    const int expected[][2] = {{0, 0}, {1, 2}, {127, 254}, {128, 254}, {200, 110}, {255, 0}};
    for (const auto& [c, amplitude] : expected)
        EXPECT_EQ(CUpdateWater::Amplitude(c), amplitude) << c;
}

TEST_P(WaterTest, TheRippleShiftsRowsSidewaysWithinItsAmplitudeAndEndsUnshifted) {
    WithApp([&] {
        ASSERT_EQ(work.Create(kWidth, kHeight, kSystemMemory), 0);
        // Each column's colour tells its x, where the format keeps eight bits a channel and the
        // blend of a colour with itself keeps it (the table form).
        const bool exact = GetParam().code == 8888 || GetParam().code == 888;
        platform::OverrideMmx(false);
        for (int x = 0; x < kWidth; ++x) {
            // Low byte in red, high byte in green: x = 700 is stored as 188 and 2, and column()
            // reads back 188 + 2 x 256. Both pictures are identical, so a changed colour can only
            // mean a shift.
            const auto r = static_cast<uint8_t>(x & 255), g = static_cast<uint8_t>(x >> 8);
            oldPicture.FillRect(x, 0, 1, kHeight, r, g, 0);
            newPicture.FillRect(x, 0, 1, kHeight, r, g, 0);
        }
        const pixel::Rgb margin = At(1100, 300);
        CUpdateWater water;
        ASSERT_EQ(
            water.Start(3000, screen, &oldPicture, &newPicture, &work, &owner, &Owner::OnDone), 1);
        Frame(11 * 128);  // step 128 of 11 ms each: amplitude 254
        if (exact) {
            int low = 0, high = 0;
            auto column = [&](int x, int y) {
                const pixel::Rgb p = At(x, y);
                return p.r | p.g << 8;
            };
            for (int y = 0; y < kHeight; y += 7) {
                // Keeping 200 pixels or more from the sides leaves room for the largest shift. x
                // stays even, so x + 1 is in the same block, and y ^ 1 is the block's other row.
                for (int x = 200; x < 800; x += 4) {
                    const int shift = column(x, y) - x;
                    low = std::min(low, shift);
                    high = std::max(high, shift);
                    // Blocks of 2 x 2 move together.
                    EXPECT_EQ(column(x + 1, y ^ 1), column(x, y) + 1);
                }
            }
            EXPECT_GE(low, -128);
            EXPECT_LE(high, 126);
            // The bounds above would also hold for an unmoved picture; these two prove that it
            // swings both ways.
            EXPECT_LT(low, -100);
            EXPECT_GT(high, 100);
        }
        platform::OverrideMmx(std::nullopt);
        EXPECT_EQ(At(1100, 300), margin) << "the screen's wide margin is left alone";
        // 3000 ms makes 255 steps of 11 ms, 2805 in all.
        EXPECT_EQ(MsUntilEnded(water), 2805u - 11 * 128);
        EXPECT_EQ(At(300, 300), New(300, 300));
        EXPECT_EQ(owner.calls, 1);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, WaterTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);

}  // namespace
