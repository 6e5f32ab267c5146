/*
 * Forces the MMX answer off and on through OverrideMmx, then clears the override with nullopt and
 * expects the answer read at the start again.
 */
#include "platform/cpu.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cpu, OverrideForcesEitherAnswerAndClears) {
    const bool real = HasMmx();
#if defined(__x86_64__)
    EXPECT_TRUE(real);  // part of the x86-64 base
#endif
    OverrideMmx(false);
    EXPECT_FALSE(HasMmx());
    OverrideMmx(true);
    EXPECT_TRUE(HasMmx());
    OverrideMmx(std::nullopt);
    EXPECT_EQ(HasMmx(), real);
}

}  // namespace
}  // namespace platform
