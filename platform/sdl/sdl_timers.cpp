/*
 * Runs one-shot callbacks on one thread, earliest deadline first. Start and Kill change the timer
 * table under the mutex, and Start wakes the thread to choose its deadline again. A callback runs
 * with the mutex released and its user pointer recorded, which is what WaitForCallbacks watches.
 */
#include "platform/sdl/sdl_timers.h"

namespace platform::sdl {

SdlTimerService::SdlTimerService() : thread_([this] { Run(); }) {}

SdlTimerService::~SdlTimerService() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

uint32_t SdlTimerService::Start(uint32_t delayMs, Callback callback, void* user) {
    const TimePoint due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    uint32_t id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        // Zero is skipped when the counter wraps, so it is never a timer's id.
        if (id == 0)
            id = nextId_++;
        timers_[id] = Timer{due, callback, user};
    }
    changed_.notify_all();
    return id;
}

// Does not stop a callback already taken from the table; WaitForCallbacks waits for that one.
void SdlTimerService::Kill(uint32_t id) {
    std::lock_guard lock(mutex_);
    timers_.erase(id);
}

void SdlTimerService::WaitForCallbacks(const void* user) {
    // A callback waiting for its own user would never return, since runningUser_ is cleared only
    // after it ends.
    if (user == nullptr || std::this_thread::get_id() == thread_.get_id())
        return;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return runningUser_ != user; });
}

void SdlTimerService::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (next == timers_.end() || it->second.due < next->second.due)
                next = it;
        }
        if (next == timers_.end()) {
            changed_.wait(lock);
            continue;
        }
        // A copy: the wait reads the deadline again after waking, when a Kill may have freed
        // the timer.
        const TimePoint due = next->second.due;
        if (std::chrono::steady_clock::now() < due) {
            changed_.wait_until(lock, due);
            continue;  // the earliest timer may have changed meanwhile
        }
        const uint32_t id = next->first;
        const Timer timer = next->second;
        // Removed before the call, so it fires once.
        timers_.erase(next);
        runningUser_ = timer.user;
        lock.unlock();
        timer.callback(id, timer.user);
        lock.lock();
        runningUser_ = nullptr;
        idle_.notify_all();
    }
}

}  // namespace platform::sdl
