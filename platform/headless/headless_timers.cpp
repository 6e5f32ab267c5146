/*
 * Fires one-shot timers from the clock's advance. NextDeadline tells the clock where to stop, and
 * OnTime then runs what is due, one callback at a time. mutex_ guards the timer map and the record
 * of the running callback, which WaitForCallbacks watches so that a caller can kill a timer and
 * then wait before freeing its user data.
 */
#include "platform/headless/headless_timers.h"

namespace platform::headless {

namespace {
// Signed distance from `now` to `due`, right across the wrap of the 32-bit clock.
int32_t Until(uint32_t due, uint32_t now) {
    // With now at 0xFFFFFFFB and due at 5 the distance is 10. Delays must stay below 2^31 ms, or
    // they count as past.
    return static_cast<int32_t>(due - now);
}
}  // namespace

HeadlessTimerService::HeadlessTimerService(HeadlessClock& clock) : clock_(clock) {
    clock_.AddListener(this);
}

HeadlessTimerService::~HeadlessTimerService() {
    clock_.RemoveListener(this);
}

uint32_t HeadlessTimerService::Start(uint32_t delayMs, Callback callback, void* user) {
    std::lock_guard lock(mutex_);
    uint32_t id = nextId_++;
    // Zero is skipped when the counter wraps, so it is never handed out as an id.
    if (id == 0)
        id = nextId_++;
    timers_[id] = Timer{clock_.NowMs() + delayMs, callback, user};
    return id;
}

void HeadlessTimerService::Kill(uint32_t id) {
    std::lock_guard lock(mutex_);
    timers_.erase(id);
}

void HeadlessTimerService::WaitForCallbacks(const void* user) {
    std::unique_lock lock(mutex_);
    // A callback waiting for its own user value would wait for itself forever.
    if (runningThread_ == std::this_thread::get_id())
        return;
    // A null user returns at once, since null in runningUser_ also means that nothing runs.
    idle_.wait(lock, [&] { return runningUser_ != user || user == nullptr; });
}

size_t HeadlessTimerService::PendingCount() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

size_t HeadlessTimerService::PendingCount(const void* user) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& [id, t] : timers_)
        n += t.user == user ? 1 : 0;
    return n;
}

uint32_t HeadlessTimerService::NextDeadline(uint32_t now) {
    std::lock_guard lock(mutex_);
    bool any = false;
    int32_t soonest = 0;
    for (const auto& [id, t] : timers_) {
        const int32_t d = Until(t.due, now);
        // Timers already due are left out: at 100, with timers due at 100, 130 and 150, the answer
        // is 130.
        if (d > 0 && (!any || d < soonest))
            soonest = d, any = true;
    }
    return any ? now + static_cast<uint32_t>(soonest) : now;
}

void HeadlessTimerService::OnTime(uint32_t now) {
    // Fire every due timer, the earliest first (by id among equals); a callback may arm or
    // kill timers, so look again after each one.
    std::unique_lock lock(mutex_);
    for (;;) {
        auto due = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (Until(it->second.due, now) > 0)
                continue;
            if (due == timers_.end() || Until(it->second.due, due->second.due) < 0)
                due = it;
        }
        if (due == timers_.end())
            return;
        const uint32_t id = due->first;
        const Timer timer = due->second;
        // Copied and erased before the call, because the callback may change the map and a fired
        // timer must not fire again.
        timers_.erase(due);
        runningUser_ = timer.user;
        runningThread_ = std::this_thread::get_id();
        // Start and Kill take mutex_ too, so a callback could not use them while it is held.
        lock.unlock();
        timer.callback(id, timer.user);
        lock.lock();
        runningUser_ = nullptr;
        runningThread_ = {};
        idle_.notify_all();
    }
}

}  // namespace platform::headless
