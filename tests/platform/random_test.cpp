/*
 * Pins the random generator to known numbers for seed 1, checks its range over a long run, and
 * checks that the global generator keeps its state between calls.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Random, UnseededAndSeedOneGiveTheRuntimeSequence) {
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    Random unseeded;
    Random seeded;
    seeded.Seed(12345);
    seeded.Next();
    // Seeding again must restart the sequence in full, whatever was seeded or drawn before.
    seeded.Seed(1);
    for (int value : expected) {
        EXPECT_EQ(unseeded.Next(), value);
        EXPECT_EQ(seeded.Next(), value);
    }
}

TEST(Random, StaysInRangeAcrossStateWrapAround) {
    Random random;
    random.Seed(0xFFFFFFFFu);
    for (int i = 0; i < 100000; ++i) {
        int v = random.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, Random::kMax);
    }
}

TEST(Random, GlobalGeneratorIsOneSharedSequence) {
    GlobalRandom().Seed(1);
    EXPECT_EQ(GlobalRandom().Next(), 41);
    EXPECT_EQ(GlobalRandom().Next(), 18467);
}

}  // namespace
}  // namespace platform
