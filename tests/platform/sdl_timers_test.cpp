#include "platform/sdl/sdl_timers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::sdl {
namespace {

using namespace std::chrono_literals;

// What a callback works on: a lock it takes, as a sound buffer's refill does, and a gate the
// test opens to let it finish.
struct Target {
    std::mutex lock;
    std::mutex stateMutex;
    std::condition_variable changed;
    bool gateOpen = true;
    bool inside = false;
    int calls = 0;
    std::thread::id thread;

    template <class Pred>
    bool WaitFor(Pred pred) {
        std::unique_lock l(stateMutex);
        return changed.wait_for(l, 10s, pred);
    }
    void Set(bool* flag, bool value) {
        std::lock_guard l(stateMutex);
        *flag = value;
        changed.notify_all();
    }
};

void Work(uint32_t, void* user) {
    auto* t = static_cast<Target*>(user);
    t->Set(&t->inside, true);
    t->WaitFor([&] { return t->gateOpen; });
    { std::lock_guard l(t->lock); }
    std::lock_guard l(t->stateMutex);
    t->thread = std::this_thread::get_id();
    t->inside = false;
    ++t->calls;
    t->changed.notify_all();
}

TEST(SdlTimers, OneShotTimersFireOnceOnTheTimerThread) {
    SdlTimerService timers;
    Target t;
    const uint32_t a = timers.Start(1, &Work, &t);
    const uint32_t b = timers.Start(5, &Work, &t);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    ASSERT_TRUE(t.WaitFor([&] { return t.calls == 2; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(t.calls, 2);
    EXPECT_NE(t.thread, std::this_thread::get_id());
}

TEST(SdlTimers, KillWhileHoldingTheCallbacksLockNeverWaitsForIt) {
    SdlTimerService timers;
    Target t;
    std::unique_lock held(t.lock);
    const uint32_t id = timers.Start(0, &Work, &t);
    ASSERT_TRUE(t.WaitFor([&] { return t.inside; }));  // it will wait for our lock
    timers.Kill(id);                                   // and this must not wait for it
    held.unlock();
    ASSERT_TRUE(t.WaitFor([&] { return t.calls == 1; }));
}

TEST(SdlTimers, WaitForCallbacksReturnsOnlyOnceTheRunningOneHasEnded) {
    SdlTimerService timers;
    Target t;
    t.gateOpen = false;
    timers.Start(0, &Work, &t);
    ASSERT_TRUE(t.WaitFor([&] { return t.inside; }));
    std::thread opener([&] {
        std::this_thread::sleep_for(30ms);
        t.Set(&t.gateOpen, true);
    });
    timers.WaitForCallbacks(&t);
    {
        std::lock_guard l(t.stateMutex);
        EXPECT_FALSE(t.inside);
        EXPECT_EQ(t.calls, 1);
    }
    opener.join();
}

TEST(SdlTimers, KilledTimerNeverFires) {
    Target t;
    {
        SdlTimerService timers;
        timers.Kill(timers.Start(30, &Work, &t));
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(t.calls, 0);
}

TEST(SdlTimers, KillingTheTimerTheThreadSleepsForLeavesTheOthersFiring) {
    // The thread sleeps until the earliest deadline; that timer is killed meanwhile and the
    // thread wakes at its time to find it gone.
    SdlTimerService timers;
    Target t;
    const uint32_t earliest = timers.Start(100, &Work, &t);
    std::this_thread::sleep_for(20ms);
    timers.Start(150, &Work, &t);
    std::this_thread::sleep_for(20ms);
    timers.Kill(earliest);
    ASSERT_TRUE(t.WaitFor([&] { return t.calls == 1; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(t.calls, 1);
}

}  // namespace
}  // namespace platform::sdl
