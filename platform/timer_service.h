#pragma once
// One-shot timers whose callbacks all run on one timer thread: in place of the multimedia timer.

#include <cstdint>

namespace platform {

class TimerService {
public:
    // Runs on the timer thread with the id Start gave and the caller's value.
    using Callback = void (*)(uint32_t id, void* user);

    virtual ~TimerService() = default;

    // Arms a timer that calls `callback` once, `delayMs` from now. The id is never 0.
    virtual uint32_t Start(uint32_t delayMs, Callback callback, void* user) = 0;
    // Disarms a timer that has not fired yet. It never waits for a callback that is running,
    // so it may be called while holding a lock that the callback takes.
    virtual void Kill(uint32_t id) = 0;
    // Returns once no callback given `user` runs. Call it holding no lock that callback takes;
    // on the timer thread itself it returns at once.
    virtual void WaitForCallbacks(const void* user) = 0;
};

}  // namespace platform
