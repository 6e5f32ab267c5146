#pragma once
// One-shot timers on one timer thread: in place of the multimedia timer.
// Filled in with the sound system.

namespace platform {

class TimerService {
public:
    virtual ~TimerService() = default;
};

}  // namespace platform
