#pragma once
// Timers that fire as virtual time passes, on the thread that advances it: the clock stops at
// each deadline, so a timer armed for t fires with the clock reading exactly t.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "platform/headless/headless_clock.h"
#include "platform/timer_service.h"

namespace platform::headless {

class HeadlessTimerService : public TimerService, private TimeListener {
public:
    explicit HeadlessTimerService(HeadlessClock& clock);
    ~HeadlessTimerService() override;

    uint32_t Start(uint32_t delayMs, Callback callback, void* user) override;
    void Kill(uint32_t id) override;
    void WaitForCallbacks(const void* user) override;

    // Timers armed and not fired yet, in all or for one user value.
    size_t PendingCount() const;
    size_t PendingCount(const void* user) const;

private:
    struct Timer {
        uint32_t due;
        Callback callback;
        void* user;
    };

    uint32_t NextDeadline(uint32_t now) override;
    void OnTime(uint32_t now) override;

    HeadlessClock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::map<uint32_t, Timer> timers_;  // by id
    uint32_t nextId_ = 1;
    const void* runningUser_ = nullptr;
    std::thread::id runningThread_;
};

}  // namespace platform::headless
