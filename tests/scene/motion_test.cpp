/*
 * Steps tweens until they stop and checks the values on the way: plain and eased runs, counts of
 * zero or less, a frame past the end and the single-value step.
 */
#include "scene/motion.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Every value a tween gives until it stops.
std::vector<int> Values(Tween2 tween) {
    std::vector<int> values;
    IntPair out;
    // The guard stops a tween that never ends after 100 values, so the test fails instead of
    // hanging.
    for (int guard = 0; guard < 100 && StepTween2(tween, out); ++guard)
        values.push_back(out.x);
    return values;
}

TEST(Tween, ShowsEachFrameThenReachesTheEndOnTheStepAfter) {
    struct Case {
        const char* name;
        int from, to, frames, ease;
        std::vector<int> values;
    };
    // Ten frames give eleven values. Ease in squares the progress and drops the fraction: frame 3
    // of 4 gives 100 * 9 / 16 = 56. In the last case the distance does not fit an int.
    const Case cases[] = {
        {"linear", 0, 100, 10, kEaseLinear, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {"ease in", 0, 100, 4, kEaseIn, {0, 6, 25, 56, 100}},
        {"ease out", 0, 100, 4, kEaseOut, {0, 43, 75, 93, 100}},
        {"no frames", 5, 9, 0, kEaseLinear, {9}},
        {"negative frames count as none", 5, 9, -30, kEaseLinear, {9}},
        {"the whole int range", INT_MIN, INT_MAX, 2, kEaseLinear, {INT_MIN, -1, INT_MAX}},
    };
    for (const Case& c : cases) {
        Tween2 tween;
        tween.Start({c.from, 0}, {c.to, 0}, c.frames, c.ease, c.ease);
        EXPECT_EQ(Values(tween), c.values) << c.name;
    }
}

TEST(Tween, AFrameBeyondItsCountFromASaveEndsAtOnce) {
    Tween2 tween;
    tween.Start({0, 0}, {50, 60}, 10);
    tween.frame = 25;
    IntPair out;
    ASSERT_EQ(StepTween2(tween, out), 1);
    EXPECT_EQ(out, (IntPair{50, 60}));
    EXPECT_EQ(tween.active, 0);
    EXPECT_EQ(StepTween2(tween, out), 0);
}

TEST(Tween, TheSingleValueTweenIsLinear) {
    Tween2 tween;
    // The ease given here has no effect: 255 falls by an even 51 a step.
    tween.Start({255, 0}, {0, 0}, 5, kEaseIn);
    std::vector<int> values;
    int alpha = 0;
    while (StepTween1(tween, alpha))
        values.push_back(alpha);
    EXPECT_EQ(values, (std::vector<int>{255, 204, 153, 102, 51, 0}));
}

}  // namespace
