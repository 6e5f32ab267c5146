/*
 * Runs the headless timer service on virtual time. Callbacks fire inside Advance, on the thread
 * that calls it, so the logs they fill need no locking and the times they record are exact. Each
 * test starts from a freshly installed backend.
 */
#include "platform/headless/headless_timers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace platform::headless {
namespace {

struct Log {
    HeadlessClock* clock;
    std::vector<std::pair<uint32_t, uint32_t>> fired;  // (id, time)
    std::thread::id thread;
};

void Record(uint32_t id, void* user) {
    auto* log = static_cast<Log*>(user);
    log->fired.push_back({id, log->clock->NowMs()});
    log->thread = std::this_thread::get_id();
}

TEST(HeadlessTimers, FireAtTheirVirtualTimeInOrderOnTheAdvancingThread) {
    HeadlessBackend& backend = InstallHeadless();
    Log log{&backend.clock(), {}, {}};
    HeadlessTimerService& timers = backend.timers();
    // Started before the earlier one, to show that the due time and not the order of starting
    // decides who fires first.
    const uint32_t late = timers.Start(700, &Record, &log);
    const uint32_t early = timers.Start(250, &Record, &log);
    const uint32_t killed = timers.Start(300, &Record, &log);
    EXPECT_NE(late, 0u);
    EXPECT_NE(early, late);
    timers.Kill(killed);
    backend.clock().Advance(1000);
    ASSERT_EQ(log.fired.size(), 2u);
    EXPECT_EQ(log.fired[0], std::make_pair(early, 250u));
    EXPECT_EQ(log.fired[1], std::make_pair(late, 700u));
    EXPECT_EQ(log.thread, std::this_thread::get_id());
    EXPECT_EQ(timers.PendingCount(), 0u);
}

struct Chain {
    HeadlessTimerService* timers;
    HeadlessClock* clock;
    std::vector<uint32_t> times;
};

void Rearm(uint32_t, void* user) {
    auto* chain = static_cast<Chain*>(user);
    chain->times.push_back(chain->clock->NowMs());
    // Each timer fires once, so the callback has to start the next one. Its 500 ms count from the
    // time of this call, not from the end of the advance.
    chain->timers->Start(500, &Rearm, chain);
    // Waiting for our own callback from inside it must not hang.
    chain->timers->WaitForCallbacks(chain);
}

TEST(HeadlessTimers, ACallbackThatRearmsItselfRunsEvery500Ms) {
    HeadlessBackend& backend = InstallHeadless();
    Chain chain{&backend.timers(), &backend.clock(), {}};
    backend.timers().Start(500, &Rearm, &chain);
    backend.clock().Advance(1600);
    // Callbacks run at 500, 1000 and 1500 ms. The one due at 2000 lies beyond the 1600 advanced
    // and is the single timer still pending for this user pointer.
    EXPECT_EQ(chain.times, (std::vector<uint32_t>{500, 1000, 1500}));
    EXPECT_EQ(backend.timers().PendingCount(&chain), 1u);
}

}  // namespace
}  // namespace platform::headless
