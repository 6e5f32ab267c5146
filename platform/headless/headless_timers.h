#pragma once
// Timers that fire as virtual time passes, on the thread that advances it. Filled in with sound.

#include "platform/timer_service.h"

namespace platform::headless {

class HeadlessClock;

class HeadlessTimerService : public TimerService {
public:
    explicit HeadlessTimerService(HeadlessClock& clock) : clock_(clock) {}

private:
    [[maybe_unused]] HeadlessClock& clock_;
};

}  // namespace platform::headless
