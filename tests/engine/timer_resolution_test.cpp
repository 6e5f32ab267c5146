/*
 * Sets and advances the simulated platform clock to check when the engine picks its fine clock and
 * where its time comes from.
 */
#include "engine/timer_resolution.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"

namespace {

TEST(TimerResolution, FineClockOnlyBelowTenMilliseconds) {
    auto& backend = platform::headless::InstallHeadless();
    struct Row {
        uint32_t minPeriodMs;
        int fine;
    };
    // The limit is strict: 9 ms still picks the fine clock, 10 ms does not.
    for (Row row : {Row{1, 1}, Row{9, 1}, Row{10, 0}, Row{16, 0}}) {
        backend.clock().SetMinTimerPeriod(row.minPeriodMs);
        EXPECT_EQ(CTimerResolution().UsesFineClock(), row.fine) << row.minPeriodMs;
    }
}

TEST(TimerResolution, EngineClockIsThePlatformClock) {
    auto& backend = platform::headless::InstallHeadless();
    uint32_t start = GetTime();
    backend.clock().Advance(40);
    EXPECT_EQ(GetTime() - start, 40u);
}

}  // namespace
