/*
 * Steps the click state down and measures one timed wait against clock values that the caller
 * passes in.
 */
#include "scene/scene_advance.h"

int CSceneAdvance::ReduceClickState(int state) {
    if (state == kAdvance)
        return kNoClick;
    if (state == kPressed)
        return kHeld;
    return state;
}

void CSceneAdvance::Clear() {
    *this = CSceneAdvance{};
}

void CSceneAdvance::StartTimedWait(uint32_t ms, uint32_t now) {
    if (ms == 0) {
        timedWaitRunning_ = 0;
        timedWaitStart_ = 0;
        timedWaitLength_ = 0;
        return;
    }
    timedWaitRunning_ = 1;
    timedWaitStart_ = now;
    timedWaitLength_ = ms;
}

bool CSceneAdvance::IsTimedWaitRunning(uint32_t now) {
    if (!timedWaitRunning_)
        return false;
    // Unsigned difference: the clock wraps after 49 days.
    if (now - timedWaitStart_ < timedWaitLength_)
        return true;
    // The wait ends only when asked about: until this call HasTimedWait still reports it, however
    // late it is.
    StartTimedWait(0, now);
    return false;
}
