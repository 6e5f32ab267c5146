#pragma once
// Motion of the scene's pictures: the tween record that moves, scales and fades image slots and
// zoom windows over a number of frames, its easing curves, and (from the particle motion) the
// velocity-and-friction motion of the effect generator.

#include <array>
#include <cstdint>

#include "game/screen_task.h"
#include "presentation/particle_motion.h"

struct IntPair {
    int x = 0, y = 0;
    friend bool operator==(const IntPair&, const IntPair&) = default;
};

// Easing of one component.
enum Ease : int { kEaseLinear = 0, kEaseIn = 1, kEaseOut = 2 };

// One tween: from a value to another over `frames` frames. A tween of F frames shows frames
// 0 .. F-1 at interpolated values and reaches the end value on the next step, when it stops.
struct Tween2 {
    int fromX = 0, fromY = 0;
    int toX = 0, toY = 0;
    std::array<int, 8> spare{};  // written by the commands that start it, not read
    int frame = 0;
    int frames = 0;
    int active = 0;
    int easeX = kEaseLinear, easeY = kEaseLinear;
    int spareEnd = 0;

    // Starts from `from` to `to` over `frames` (a negative count is 0).
    void Start(IntPair from, IntPair to, int frames, int easeX = kEaseLinear,
               int easeY = kEaseLinear);
    // The value at the end, for a forced finish.
    IntPair End() const { return {toX, toY}; }
};

// d x t^2 / T^2, and d once t reaches T.
double EaseIn(int t, int T, double d);
// d - d x (t - T)^2 / T^2, and d once t reaches T.
double EaseOut(int t, int T, double d);

class CMoveManager : public CScreenTask, public CParticleMotion {
public:
    CMoveManager();

    // The value at frame t of T between `from` and `to`, each component with its curve;
    // (0, 0) once t is not below T. Computed in 64 bits: no script value can overflow it.
    static IntPair Interpolate(int t, int T, IntPair from, IntPair to, int easeX, int easeY);
    static IntPair InterpolateLinear(int t, int T, IntPair from, IntPair to);

private:
    int rate_ = 30;
};

// One step of a running tween into `out`: the interpolated value, or the end value when its
// frame count is reached (the tween then stops). 0 when the tween does not run.
int StepTween2(Tween2& tween, IntPair& out);
// The same, linear, for a single value (alphas).
int StepTween1(Tween2& tween, int& out);
