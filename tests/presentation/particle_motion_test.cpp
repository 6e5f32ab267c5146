/*
 * Checks how friction wears a particle's speed down and that one step moves the particle before
 * slowing it.
 */
#include "presentation/particle_motion.h"

#include <gtest/gtest.h>

namespace {

TEST(ParticleMotion, FrictionSlowsByATenthAndStopsBelowOne) {
    EXPECT_NEAR(CParticleMotion::Friction(2.05), 1.95, 1e-9);
    EXPECT_NEAR(CParticleMotion::Friction(-2.05), -1.95, 1e-9);
    EXPECT_EQ(CParticleMotion::Friction(1.05), 0.0);
    EXPECT_EQ(CParticleMotion::Friction(-1.05), 0.0);
    // Already below one, it stays; 1.05 drops to 0.95 first and so becomes zero.
    EXPECT_EQ(CParticleMotion::Friction(0.5), 0.5);
    MotionRecord record;
    CParticleMotion::InitMotion(record, 10, 20, 3.0, -0.5);
    record.frictionX = 1;
    // x gains the full 3.0, then friction leaves 2.9.
    CParticleMotion::StepMotion(record);
    EXPECT_DOUBLE_EQ(record.x, 13);
    EXPECT_DOUBLE_EQ(record.y, 19.5);
    EXPECT_NEAR(record.velocityX, 2.9, 1e-9);
    EXPECT_DOUBLE_EQ(record.velocityY, -0.5);
}

}  // namespace
