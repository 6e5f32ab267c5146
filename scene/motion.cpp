/*
 * Advances tweens one frame per call, turning a frame number into a position between two integer
 * pairs. Start arms a tween; each StepTween call then writes the value for the current frame and
 * moves the counter on, until the frame count is reached and the tween switches itself off.
 */
#include "scene/motion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "velmora_scene/scene_texts.h"

namespace {

// The 64-bit difference keeps extreme endpoints from overflowing. Fractions drop toward zero, so
// linear 10 to 0 at frame 1 of 4 gives 10 - 2 = 8.
int Component(int t, int T, int from, int to, int ease) {
    const int64_t delta = static_cast<int64_t>(to) - from;
    switch (ease) {
        case kEaseIn:
            return static_cast<int>(
                from + static_cast<int64_t>(std::trunc(EaseIn(t, T, static_cast<double>(delta)))));
        case kEaseOut:
            return static_cast<int>(
                from + static_cast<int64_t>(std::trunc(EaseOut(t, T, static_cast<double>(delta)))));
        default:
            return static_cast<int>(from + delta * t / T);
    }
}

// One step of a tween whose values `interpolate` gives.
template <class Interpolation>
int Step(Tween2& tween, IntPair& out, Interpolation&& interpolate) {
    if (!tween.active)
        return 0;
    // The last step still returns 1; later calls return 0 and leave out untouched. A count of 4
    // takes five steps, frames 0 to 4.
    out = interpolate(tween);
    // A frame beyond the count (from a saved game) ends the tween as well as the count itself.
    if (tween.frame >= tween.frames) {
        out = tween.End();
        tween.active = 0;
    }
    if (tween.frame < INT32_MAX)
        ++tween.frame;
    return 1;
}

}  // namespace

void Tween2::Start(IntPair from, IntPair to, int count, int curveX, int curveY) {
    fromX = from.x;
    fromY = from.y;
    toX = to.x;
    toY = to.y;
    frame = 0;
    frames = std::max(count, 0);
    active = 1;
    easeX = curveX;
    easeY = curveY;
}

// Quadratic: d = 100 at frame 5 of 10 gives 25, where EaseOut gives 75.
double EaseIn(int t, int T, double d) {
    if (t >= T)
        return d;
    return d / (static_cast<double>(T) * T) * (static_cast<double>(t) * t);
}

double EaseOut(int t, int T, double d) {
    if (t >= T)
        return d;
    const double u = static_cast<double>(t) - T;
    return d - d / (static_cast<double>(T) * T) * (u * u);
}

CMoveManager::CMoveManager() {
    SetClassNames("CMoveManager", scene_texts::kLabelMoveManager);
}

// Yields zeros, not the target, once t reaches T, so Step replaces them with End().
IntPair CMoveManager::Interpolate(int t, int T, IntPair from, IntPair to, int easeX, int easeY) {
    if (t >= T)
        return {};
    return {Component(t, T, from.x, to.x, easeX), Component(t, T, from.y, to.y, easeY)};
}

IntPair CMoveManager::InterpolateLinear(int t, int T, IntPair from, IntPair to) {
    return Interpolate(t, T, from, to, kEaseLinear, kEaseLinear);
}

int StepTween2(Tween2& tween, IntPair& out) {
    return Step(tween, out, [](const Tween2& t) {
        return CMoveManager::Interpolate(t.frame, t.frames, {t.fromX, t.fromY}, {t.toX, t.toY},
                                         t.easeX, t.easeY);
    });
}

int StepTween1(Tween2& tween, int& out) {
    // Seeded from out so that an inactive tween leaves the caller's value unchanged.
    IntPair value{out, 0};
    const int stepped = Step(tween, value, [](const Tween2& t) {
        return CMoveManager::InterpolateLinear(t.frame, t.frames, {t.fromX, t.fromY},
                                               {t.toX, t.toY});
    });
    out = value.x;
    return stepped;
}
