/*
 * Checks the rain, snow and leaf effects, first through plain calls on their angle table, settings
 * and depth arithmetic, then as tasks running in the application. The running tests start an
 * effect on the screen, advance it in frames of 33 ms and compare particles or pixels with their
 * state before. The effects are local objects, so each of these tests calls Stop at its end. The
 * running tests repeat for the drawable screen formats.
 */
#include "presentation/weather.h"

#include <cmath>
#include <map>
#include <vector>

#include "tests/presentation/transition_fixture.h"

namespace {

using namespace presentation_testing;

// Angles count from straight down towards the right, so x follows the sine and y the cosine. With
// pi as 3.14, 90 degrees is 1.57 radians, whose cosine is about 0.0008; this is why y gets the
// wider tolerance of 1e-3.
TEST(SinTable, ZeroPointsDownAndNinetyRight) {
    CSinTable table;
    double x, y;
    table.Polar(0, 2, &x, &y);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 2);
    table.Polar(90, 1, &x, &y);
    EXPECT_NEAR(x, 1, 1e-5);
    EXPECT_NEAR(y, 0, 1e-3) << "pi taken as 3.14";
    double x2, y2;
    table.Polar(-270, 1, &x2, &y2);
    // Compared exactly, without a tolerance: -270 must give the very same values as 90.
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
}

TEST(Weather, SettingsAreClampedToTheirRanges) {
    CEasyRain rain;
    CEasySnow snow;
    CEasyLeaf leaf;
    EXPECT_EQ(rain.GetCount(), 1999);
    EXPECT_EQ(snow.GetCount(), 1000);
    EXPECT_EQ(leaf.GetCount(), 300);
    // The count is held to 0..1999 and the spread to 1..360; values beyond either end move to that
    // end.
    leaf.SetCount(5000);
    EXPECT_EQ(leaf.GetCount(), 1999);
    leaf.SetCount(-4);
    EXPECT_EQ(leaf.GetCount(), 0);
    leaf.SetSpread(0);
    EXPECT_EQ(leaf.GetSpread(), 1);
    leaf.SetSpread(400);
    EXPECT_EQ(leaf.GetSpread(), 360);
    rain.SetParams(10, 0, 3, 5, 0);
    EXPECT_EQ(rain.GetAlphaPct(), 1);
    rain.SetParams(10, 0, 3, 5, 250);
    EXPECT_EQ(rain.GetAlphaPct(), 100);
    // The last three arguments are size, scale and approach: 0 rises to 1, while 500 and 300.0
    // come down to 100. The velocity of 1.5 keeps its fraction.
    snow.SetParams(10, 0, 1.5, 5, 0, 500, 300.0);
    EXPECT_EQ(snow.GetSizePct(), 1);
    EXPECT_EQ(snow.GetScalePct(), 100);
    EXPECT_EQ(snow.GetApproach(), 100.0);
    EXPECT_EQ(snow.GetVelocity(), 1.5);
}

TEST(Weather, NewParametersAimEveryParticleOfTheNewCount) {
    CEasyLeaf leaf;  // 300 leaves, spread 10
    leaf.SetParams(1999, 200, 5.0, 30, 50, 80, 0.0, 0.2);
    // The count grows from 300 to 1999 in the same call, so particles past the old count must be
    // aimed as well. A spread of 30 from 200 allows 200 to 229.
    for (int i = 0; i < 1999; ++i) {
        const int angle = leaf.GetParticle(i).angle;
        ASSERT_GE(angle, 200) << i;
        ASSERT_LT(angle, 230) << i;
    }
}

TEST(Weather, DepthSetsTheDrawnSizeAndWhereAParticleReachesTheGround) {
    // The results fit the percentage cut to a whole number plus one: 50% of 20 is 10, giving 11,
    // and 99.9% of 20 is 19.98, giving 20.
    EXPECT_EQ(CEasySnow::DrawnSize(50, 20), 11);
    EXPECT_EQ(CEasySnow::DrawnSize(99.9, 20), 20);
    EXPECT_EQ(CEasyLeaf::DrawScale(50, 80), 419.0f);
    EXPECT_EQ(CEasyLeaf::DrawScale(95, 80), 788.0f);
    struct Case {
        double depth;
        int y;
        bool onGround;
    };
    // 50 x (y - 300) / 468 first exceeds the depth.
    const Case cases[] = {{10, 402, false}, {10, 403, true}, {40, 683, false},
                          {40, 684, true},  {0, 309, false}, {0, 310, true}};
    // The quotient is a whole number before it is compared. For depth 10, y 402 gives 5100 / 468 =
    // 10, which does not exceed 10, and y 403 gives 5150 / 468 = 11, which does.
    for (const Case& c : cases)
        EXPECT_EQ(CEasySnow::OnGround(c.y, c.depth, 300), c.onGround) << c.depth << " " << c.y;
    // An alpha of 30 percent turns 70 into 21, and 70 percent of that, 14.7, comes out as 15. Full
    // alpha keeps the 70 and gives 49.
    EXPECT_EQ(CEasyRain::StreakLevel(70, 30 * 70 / 100), 15);
    EXPECT_EQ(CEasyRain::StreakLevel(70, 100 * 70 / 100), 49);
}

using WeatherTest = TransitionTest;

TEST_P(WeatherTest, RainFallsStraightDownInStreaksOfItsLevel) {
    WithApp([&] {
        CEasyRain rain;
        // Angle 0 with a spread of 1 leaves no sideways motion, so x must stay equal and y grow by
        // each drop's own velocity. The alpha of 30 gives the streak level of 15 used below.
        rain.SetParams(1999, 0, 0, 1, 30);
        screen->Fill(0, 0, 0);
        ASSERT_EQ(rain.Start(screen, CEasyRain::kPriority, 1, 1), 1);
        std::vector<RainDrop> before(rain.GetCount());
        for (int i = 0; i < rain.GetCount(); ++i)
            before[i] = rain.GetParticle(i);
        Frame(33);
        int lit = 0;
        for (int i = 0; i < rain.GetCount(); ++i) {
            const RainDrop& p = rain.GetParticle(i);
            EXPECT_EQ(p.x, before[i].x);
            EXPECT_EQ(p.y, before[i].y + p.velocity);
        }
        // Where streaks do not cross, each pixel is lightened by the level of 15 alone.
        CDirectDrawSurface single;
        ASSERT_EQ(single.Create(4, 4, kSystemMemory), 0);
        single.Fill(0, 0, 0);
        single.DrawLightLine(1, 0, 1, 3, 15);
        // The brightness of one streak is measured on a small black surface, because the stored
        // value depends on the pixel format.
        const uint8_t once = PixelAt(single, 1, 1).g;
        std::map<int, int> levels;
        for (int y = 0; y < kHeight; y += 3) {
            for (int x = 0; x < kWidth; x += 3) {
                const pixel::Rgb c = At(x, y);
                if (c.g == 0)
                    continue;
                ++lit;
                ++levels[c.g];
            }
        }
        // More than half of the lit samples must show a single streak. Crossing streaks add light,
        // so the lowest key of the ordered map is the single streak too.
        EXPECT_GT(levels[once] * 2, lit);
        EXPECT_EQ(levels.begin()->first, once) << "nothing dimmer than one streak";
        EXPECT_GT(lit, 1000);
        rain.Stop();
    });
}

TEST_P(WeatherTest, ParticlesEnterFromASpawnLineUpstream) {
    WithApp([&] {
        CEasyRain rain;
        // Angle 90 sends the drops to the right, so their spawn line lies to the left of the
        // screen.
        rain.SetParams(1999, 90, 0, 1, 30);
        rain.Start(screen, CEasyRain::kPriority, 0, 1);
        int spawned = 0;
        for (int frame = 0; frame < 40; ++frame) {
            Frame(33);
            for (int i = 0; i < rain.GetCount(); ++i) {
                const RainDrop& p = rain.GetParticle(i);
                if (!p.alive)
                    continue;
                // Drops move right from a vertical line 600 pixels left of x 400.
                EXPECT_GE(p.x, -202);
                // Counts sightings within about ten pixels of the line at x -200; a slow drop may
                // be counted in more than one frame.
                if (p.x < -190)
                    ++spawned;
            }
        }
        EXPECT_GT(spawned, 10);
        rain.Stop();
    });
}

TEST_P(WeatherTest, AStartAfterAStopInTheSameFrameKeepsTheEffectRunning) {
    WithApp([&] {
        CEasySnow snow;
        snow.Start(screen, CEasySnow::kPriority, 1, 1);
        Frame(33);
        snow.Stop();
        EXPECT_FALSE(snow.IsRunning());
        // No frame runs between Stop and this Start, so nothing that Stop leaves pending may end
        // the new run in the next frame.
        snow.Start(screen, CEasySnow::kPriority, 1, 1);
        Frame(33);
        EXPECT_TRUE(snow.IsRunning());
        EXPECT_TRUE(app.GetTaskList().IsLinked(&snow));
        snow.Stop();
    });
}

TEST_P(WeatherTest, SnowWithoutAPictureNeitherDrawsNorMoves) {
    WithApp([&] {
        CEasySnow snow;
        screen->Fill(0, 0, 0);
        snow.Start(screen, CEasySnow::kPriority, 1, 1);
        // Taken as a copy, since the flake itself changes once the snow moves.
        const SnowFlake first = snow.GetParticle(0);
        Frame(33);
        EXPECT_EQ(snow.GetParticle(0).y, first.y);

        // The picture is made while the effect is already running, and the next frame must pick it
        // up without a new Start.
        ASSERT_EQ(snow.GetSheet(0)->Create(8, 8, kSystemMemory), 0);
        snow.GetSheet(0)->Fill(255, 255, 255);
        EXPECT_EQ(snow.GetSheet(5), nullptr);
        Frame(33);
        EXPECT_GT(snow.GetParticle(0).y, first.y);
        int lit = 0;
        for (int y = 0; y < kHeight; y += 2)
            for (int x = 0; x < kWidth; x += 2)
                lit += At(x, y).r != 0;
        EXPECT_GT(lit, 100);
        snow.Stop();
    });
}

TEST_P(WeatherTest, ScatteredLeavesTakeTheirSheetsFramesAndDeepLeavesKeepMoving) {
    WithApp([&] {
        CEasyLeaf leaf;
        // Six frames of 80 x 64 side by side; the alpha plane is then filled so that the leaves
        // are opaque.
        ASSERT_EQ(leaf.GetSheet(0)->Create(80 * 6, 64, kSystemMemory), 0);
        leaf.GetSheet(0)->GetAlphaPlane()->Fill(255);
        leaf.SetParams(1999, 10, 5.0, 10, 50, 80, 100.0, 0.2);
        leaf.Start(screen, CEasyLeaf::kPriority, 1, 1);
        // Called after Start, so leaves that already use sheet 0 must take over its frame count.
        leaf.SetSprite(0, 80, 64, 6, 4);
        for (int i = 0; i < leaf.GetCount(); ++i) {
            const LeafParticle& p = leaf.GetParticle(i);
            if (p.sheet == 0) {
                EXPECT_EQ(p.frameCount, 6);
            }
        }
        // An approach of 100 carries leaves past the nearest band within a few frames.
        for (int frame = 0; frame < 6; ++frame)
            Frame(33);
        int deep = 0;
        for (int i = 0; i < leaf.GetCount(); ++i) {
            const LeafParticle before = leaf.GetParticle(i);
            if (before.depth < 100)
                continue;
            ++deep;
            // One frame is run for the first leaf found at depth 100 or more, which must then have
            // moved or died. The count of 1 below fails the test if no leaf got that deep.
            Frame(33);
            EXPECT_TRUE(leaf.GetParticle(i).y != before.y || !leaf.GetParticle(i).alive);
            break;
        }
        EXPECT_EQ(deep, 1);
        leaf.Stop();
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, WeatherTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);

}  // namespace
