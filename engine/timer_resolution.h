#pragma once
// The process-wide timer period and the engine's millisecond clock.

#include <cstdint>

// Chooses the engine clock: the fine clock when the system's finest timer period is under
// 10 ms, else the coarse one. Our platform has one steady millisecond clock, which serves as
// both and already runs at 1 ms, so the object sets no period of its own.
class CTimerResolution {
public:
    virtual ~CTimerResolution() = default;

    // 1 when the fine clock is in use. Asked of the platform each time: the engine's static
    // objects are built before the platform comes up.
    int UsesFineClock() const;
};

// The engine clock in milliseconds; every engine timing reads it.
uint32_t GetTime();
