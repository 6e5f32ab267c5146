#include "engine/frame_rate.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_backend.h"

namespace {

class FrameRateTest : public testing::Test {
protected:
    // Runs a frame that works for `workMs` and then waits; answers how long the wait slept.
    uint32_t Frame(uint32_t workMs) {
        clock_.Advance(workMs);
        const uint32_t before = clock_.NowMs();
        rate_.Wait();
        return clock_.NowMs() - before;
    }

    platform::headless::HeadlessClock& clock_ = platform::headless::InstallHeadless().clock();
    CFrameRate rate_;
};

TEST_F(FrameRateTest, ThirtyFramesASecondLastThirtyThreeOrThirtyFourMs) {
    rate_.SetFps(30);
    std::vector<uint32_t> lengths;
    for (int i = 0; i < 6; ++i)
        lengths.push_back(Frame(0));
    EXPECT_EQ(lengths, (std::vector<uint32_t>{33, 33, 34, 33, 33, 34}));
    // A whole second of frames is a second, to the millisecond.
    const uint32_t start = clock_.NowMs();
    for (int i = 0; i < 30 * 60; ++i)
        Frame(5);
    EXPECT_EQ(clock_.NowMs() - start, 60u * 1000);
}

TEST_F(FrameRateTest, AnEarlyFrameSleepsTheRestOfItsSlot) {
    rate_.SetFps(30);
    EXPECT_EQ(Frame(23), 10u);
    EXPECT_EQ(Frame(33), 0u);  // exactly on time
}

TEST_F(FrameRateTest, ALateFrameIsCaughtUpByTheNextOnes) {
    rate_.SetFps(30);
    EXPECT_EQ(Frame(133), 0u);  // 100 ms late
    // The next three slots (33 + 34 + 33 ms) are spent already: they run back to back.
    EXPECT_EQ(Frame(0), 0u);
    EXPECT_EQ(Frame(0), 0u);
    EXPECT_EQ(Frame(0), 0u);
    EXPECT_EQ(Frame(0), 33u);
    EXPECT_EQ(clock_.NowMs(), 166u);  // five slots of the schedule: 33 + 33 + 34 + 33 + 33
}

TEST_F(FrameRateTest, AStallRestartsTheSchedule) {
    rate_.SetFps(30);
    EXPECT_EQ(Frame(333), 0u);  // 300 ms late: not caught up
    EXPECT_EQ(Frame(0), 33u);
    // 249 ms late is still caught up.
    EXPECT_EQ(Frame(34 + 249), 0u);
    EXPECT_EQ(Frame(0), 0u);
}

TEST_F(FrameRateTest, ZeroFpsNeverWaits) {
    rate_.SetFps(0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Frame(1), 0u);
    // Pacing resumes from the moment it is set again.
    rate_.SetFps(30);
    EXPECT_EQ(Frame(0), 33u);
}

TEST_F(FrameRateTest, TheDefaultIsSixtyFramesASecond) {
    rate_.Reset();
    EXPECT_EQ(rate_.GetFps(), 60u);
    EXPECT_EQ(Frame(0), 16u);
    EXPECT_EQ(Frame(0), 17u);
    EXPECT_EQ(Frame(0), 17u);
}

}  // namespace
