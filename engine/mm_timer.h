#pragma once
// One re-armable one-shot timer on the platform's timer thread: the base of a sound buffer's
// refill chain.

#include <cstdint>

#include "platform/timer_service.h"

class CMmTimer {
public:
    CMmTimer();
    virtual ~CMmTimer();
    CMmTimer(const CMmTimer&) = delete;
    CMmTimer& operator=(const CMmTimer&) = delete;

    // Arms a one-shot timer and keeps its id (a timer still armed is not disarmed: a callback
    // tells its own timer from a newer one by comparing ids).
    void Start(uint32_t delayMs, platform::TimerService::Callback callback, void* user);
    // Disarms the kept timer, never waiting for its callback; the id becomes 0.
    void Kill();
    uint32_t GetId() const { return id_; }

protected:
    platform::TimerService& Timers() { return timers_; }

private:
    platform::TimerService& timers_;
    uint32_t id_ = 0;
};
