#include "platform/headless/headless_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace platform::headless {
namespace {

// Wants waking at each of `deadlines` in turn and records the times it was called at.
class Listener : public TimeListener {
public:
    explicit Listener(std::vector<uint32_t> deadlines) : deadlines_(std::move(deadlines)) {}

    uint32_t NextDeadline(uint32_t now) override {
        while (next_ < deadlines_.size() && deadlines_[next_] <= now)
            ++next_;
        return next_ < deadlines_.size() ? deadlines_[next_] : now;
    }
    void OnTime(uint32_t now) override {
        calls.push_back(now);
        if (onTime)
            onTime(now);
    }

    std::vector<uint32_t> calls;
    std::function<void(uint32_t)> onTime;

private:
    std::vector<uint32_t> deadlines_;
    size_t next_ = 0;
};

TEST(HeadlessClock, AdvanceStopsAtEveryDeadlineOnTheWay) {
    HeadlessClock clock;
    Listener early({10, 35}), late({20});
    clock.AddListener(&early);
    clock.AddListener(&late);
    clock.SleepMs(30);
    EXPECT_EQ(clock.NowMs(), 30u);
    EXPECT_EQ(early.calls, (std::vector<uint32_t>{10, 20, 30}));
    EXPECT_EQ(late.calls, early.calls);

    // A listener that leaves while it is called is not called again.
    late.onTime = [&](uint32_t) { clock.RemoveListener(&late); };
    clock.Advance(10);
    EXPECT_EQ(late.calls, (std::vector<uint32_t>{10, 20, 30, 35}));
    EXPECT_EQ(early.calls.back(), 40u);
}

// A listener may sleep while it is called (a timer callback that waits a little): time moves on
// by that much and never runs back, and the outer advance still ends at its own end unless the
// listener slept past it.
TEST(HeadlessClock, SleepInsideAListenerNeverTurnsTimeBack) {
    struct Row {
        uint32_t innerSleep;
        uint32_t end;
    };
    for (Row row : {Row{5, 100}, Row{200, 210}}) {
        SCOPED_TRACE(row.innerSleep);
        HeadlessClock clock;
        Listener sleeper({10});
        sleeper.onTime = [&](uint32_t now) {
            if (now == 10)
                clock.SleepMs(row.innerSleep);
        };
        std::vector<uint32_t> seen;
        Listener watcher({});
        watcher.onTime = [&](uint32_t) { seen.push_back(clock.NowMs()); };
        clock.AddListener(&sleeper);
        clock.AddListener(&watcher);
        clock.Advance(100);
        EXPECT_EQ(clock.NowMs(), row.end);
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_LE(seen[i - 1], seen[i]) << i;
        EXPECT_LE(seen.back(), clock.NowMs());
    }
}

}  // namespace
}  // namespace platform::headless
