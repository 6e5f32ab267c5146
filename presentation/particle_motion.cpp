/*
 * Moves a particle by its velocity once per step, then lets friction reduce that velocity, so the
 * slowdown first shows in the next step.
 */
#include "presentation/particle_motion.h"

#include <cmath>

void CParticleMotion::InitMotion(MotionRecord& record, double x, double y, double vx, double vy) {
    record.active = 1;
    record.x = x;
    record.y = y;
    record.velocityX = vx;
    record.velocityY = vy;
}

void CParticleMotion::StepMotion(MotionRecord& record) {
    record.x += record.velocityX;
    record.y += record.velocityY;
    if (record.frictionX == 1)
        record.velocityX = Friction(record.velocityX);
    if (record.frictionY == 1)
        record.velocityY = Friction(record.velocityY);
}

double CParticleMotion::Friction(double v) {
    const double whole = std::trunc(v);
    if (whole > 0) {
        v -= 0.1;
        // From 1.05 the drop to 0.95 returns 0, so a slowing particle stops outright instead of
        // creeping.
        return std::trunc(v) == 0 ? 0.0 : v;
    }
    if (whole < 0) {
        v += 0.1;
        return std::trunc(v) == 0 ? 0.0 : v;
    }
    return v;
}
