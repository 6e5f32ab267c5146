#pragma once
// The millisecond clock and sleep.

#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, wrapping as unsigned 32-bit.
    virtual uint32_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    // The finest timer period the system offers, in ms (1 on every system we run on).
    virtual uint32_t MinTimerPeriodMs() const = 0;
};

}  // namespace platform
