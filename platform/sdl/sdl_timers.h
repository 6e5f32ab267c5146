#pragma once
// The real program's timer service: one thread of our own that sleeps until the earliest
// deadline of the steady clock and runs the callbacks one after another.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "platform/timer_service.h"

namespace platform::sdl {

class SdlTimerService : public TimerService {
public:
    SdlTimerService();
    // Ends the thread after the callback that runs, if any; pending timers never fire.
    ~SdlTimerService() override;

    uint32_t Start(uint32_t delayMs, Callback callback, void* user) override;
    void Kill(uint32_t id) override;
    void WaitForCallbacks(const void* user) override;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Timer {
        TimePoint due;
        Callback callback;
        void* user;
    };

    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;  // timers armed or killed, or the end asked
    std::condition_variable idle_;     // a callback returned
    std::map<uint32_t, Timer> timers_;
    uint32_t nextId_ = 1;
    const void* runningUser_ = nullptr;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything above exists
};

}  // namespace platform::sdl
