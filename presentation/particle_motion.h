#pragma once
// The velocity-and-friction motion of particles: each step moves a record by its velocity and,
// on the axes that have friction, slows that velocity toward 0. The effect generator moves its
// objects with it; the scene's move manager offers the same steps.

// The motion of one particle.
struct MotionRecord {
    int active = 0;
    double x = 0, y = 0;
    double velocityX = 0, velocityY = 0;
    int frictionX = 0, frictionY = 0;
};

class CParticleMotion {
public:
    // Starts `record` at (x, y) with velocity (vx, vy); its friction flags stay as they are.
    static void InitMotion(MotionRecord& record, double x, double y, double vx, double vy);
    // Moves by the velocity, then applies friction on the axes whose flag is 1.
    static void StepMotion(MotionRecord& record);
    // A velocity slows by 0.1 toward 0 and stops once its whole part is 0; one between -1 and 1
    // is left as it is.
    static double Friction(double v);
};
