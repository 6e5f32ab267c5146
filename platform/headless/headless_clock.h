#pragma once
// Virtual time for tests: it stands still until someone sleeps or a test advances it. Timers and
// the mixer listen to it, so they fire and mix exactly as virtual time passes, on the thread
// that advances it.

#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace platform::headless {

class TimeListener {
public:
    virtual ~TimeListener() = default;
    // The earliest time after `now` at which the listener wants to be woken; `now` (or earlier)
    // means "no deadline".
    virtual uint32_t NextDeadline(uint32_t now) = 0;
    // Called at every stop of an advance, with the new time.
    virtual void OnTime(uint32_t now) = 0;
};

class HeadlessClock : public Clock {
public:
    uint32_t NowMs() override { return now_; }
    void SleepMs(uint32_t ms) override { Advance(ms); }
    uint32_t MinTimerPeriodMs() const override { return minPeriod_; }

    // Moves time forward by `ms`, stopping at every listener deadline on the way.
    void Advance(uint32_t ms);
    void SetMinTimerPeriod(uint32_t ms) { minPeriod_ = ms; }
    void AddListener(TimeListener* listener);
    void RemoveListener(TimeListener* listener);

private:
    uint32_t now_ = 0;
    uint32_t minPeriod_ = 1;
    std::vector<TimeListener*> listeners_;
};

}  // namespace platform::headless
