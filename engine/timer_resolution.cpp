/*
 * Both functions ask the active backend's clock on every call and cache nothing.
 */
#include "engine/timer_resolution.h"

#include "platform/backend.h"

int CTimerResolution::UsesFineClock() const {
    return platform::Active().GetClock().MinTimerPeriodMs() < 10 ? 1 : 0;
}

uint32_t GetTime() {
    return platform::Active().GetClock().NowMs();
}
