/*
 * Steps the cross fade and the noise fade along a virtual clock and checks pixels, run lengths and
 * end callbacks. Each test body runs inside the application that WithApp sets up, with the screen
 * and both pictures already filled. Frame moves the clock and then runs phase 1, so a test starts
 * a fade and calls Frame to move it on, while MsUntilEnded counts frames of one millisecond.
 * Expected colours are read back from the pictures instead of being written as the filled values,
 * because the tests repeat for several pixel formats.
 */
#include "presentation/transitions.h"

#include <utility>

#include "tests/presentation/transition_fixture.h"

namespace {

using namespace presentation_testing;

using CrossTest = TransitionTest;

// 500 >> 8 is 1, so 255 steps last 255 ms; 1000 >> 8 is 3, giving 765, and 3000 >> 8 is 11, giving
// 2805. A fade of 100 ms lasts 128, which fits two steps a millisecond: 127 ms would cover 254
// steps, one short of the end.
TEST_P(CrossTest, TheDurationIsQuantisedIntoSteps) {
    struct Case {
        uint32_t ms, lasts;
    };
    // 255 steps of ms >> 8 each from 256 ms on; shorter fades take several steps a millisecond.
    const Case cases[] = {{500, 255}, {1000, 765}, {3000, 2805}, {100, 128}, {0, 1}};
    WithApp([&] {
        // One object serves all the cases, so each Start after the first also shows that an ended
        // fade can be used again.
        CUpdateCross cross;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.ms);
            // The owner's count runs on through the cases, so each case compares with the count at
            // its own beginning.
            const int calls = owner.calls;
            ASSERT_EQ(cross.Start(c.ms, screen, &oldPicture, &newPicture, nullptr, &owner,
                                  &Owner::OnDone),
                      1);
            EXPECT_EQ(owner.calls, calls) << "Start never calls back";
            EXPECT_EQ(MsUntilEnded(cross), c.lasts);
            EXPECT_EQ(owner.calls, calls + 1);
            // The last pixel of the 1024 x 768 picture shows that the fade reached the far corner.
            EXPECT_EQ(At(1023, 767), New(1023, 767));
        }
    });
}

TEST_P(CrossTest, ShowsTheOldPictureUntilTheFirstStepThenBlends) {
    WithApp([&] {
        CUpdateCross cross;
        cross.Start(1000, screen, &oldPicture, &newPicture, nullptr, &owner, &Owner::OnDone);
        Frame(2);  // a step lasts 3 ms
        EXPECT_EQ(At(500, 400), Old());
        Frame(1);
        // The third millisecond completes step 1 of 255, so the pixel has left the old colour and
        // is still far from the new one.
        const pixel::Rgb first = At(500, 400);
        EXPECT_NE(first, Old());
        EXPECT_NE(first, New());
        EXPECT_EQ(At(1100, 400), (PixelAt(*screen, 1100, 400))) << "the wide margin";
    });
}

TEST_P(CrossTest, ARectangleFadesAloneAndTheRestKeepsWhatItHad) {
    WithApp([&] {
        CUpdateCross cross;
        // The screen was filled evenly before the body ran, so one pixel stands for what lies
        // outside the rectangle.
        const pixel::Rgb before = At(0, 0);
        // Left, top, width and height: x runs from 100 to 299 and y from 50 to 149. The checks
        // below take the first and last pixels inside and their neighbours just outside.
        const Rect rect{100, 50, 200, 100};
        cross.Start(500, screen, &oldPicture, &newPicture, &rect, &owner, &Owner::OnDone);
        EXPECT_EQ(MsUntilEnded(cross), 255u);
        EXPECT_EQ(At(100, 50), New());
        EXPECT_EQ(At(299, 149), New());
        EXPECT_EQ(At(99, 50), before);
        EXPECT_EQ(At(300, 149), before);
        EXPECT_EQ(At(100, 150), before);
    });
}

TEST_P(CrossTest, AClickShowsTheNewPictureAndCallsBackOnce) {
    WithApp([&] {
        CUpdateCross cross;
        cross.Start(1000, screen, &oldPicture, &newPicture, nullptr, &owner, &Owner::OnDone);
        // 30 ms is 10 steps of 3 ms, so the click comes long before the fade would end by itself.
        Frame(30);
        Click(cross);
        Frame(1);
        EXPECT_FALSE(cross.IsRunning());
        EXPECT_EQ(At(512, 384), New(512, 384));
        // This click reaches a fade that has already ended, and must not bring a second callback.
        Click(cross);
        Frame(1);
        EXPECT_EQ(owner.calls, 1);
    });
}

// A screen that suspends itself during its fade and comes back through its base's Restart.
class FadingScreen : public CScreenTask {};

// The suspended screen is itself the owner and Restart the end callback, so finding it linked
// again after 255 ms shows that the callback ran.
TEST_P(CrossTest, AScreenResumesThroughRestartWhenItsFadeEnds) {
    WithApp([&] {
        CUpdateCross cross;
        FadingScreen fading;
        ASSERT_EQ(cross.Start(500, screen, &oldPicture, &newPicture, nullptr, &fading,
                              &CScreenTask::Restart),
                  1);
        EXPECT_FALSE(app.GetTaskList().IsLinked(&fading));
        EXPECT_EQ(MsUntilEnded(cross), 255u);
        EXPECT_TRUE(app.GetTaskList().IsLinked(&fading));
        // The screen is a local object and is linked again by now, so it is ended before it goes
        // out of scope.
        fading.End();
    });
}

TEST_P(CrossTest, ACancelEndsTheRunWithoutCallingBack) {
    WithApp([&] {
        CUpdateCross cross;
        cross.Start(1000, screen, &oldPicture, &newPicture, nullptr, &owner, &Owner::OnDone);
        Frame(30);
        // Unlike a click, a cancel leaves the owner's count at 0, even after the following frame.
        cross.Cancel();
        Frame(1);
        EXPECT_FALSE(cross.IsRunning());
        EXPECT_EQ(owner.calls, 0);
    });
}

// The second Start must complete the first run while it is still executing: the new picture is put
// on the screen, then the first owner is called. Only afterwards does the second run begin its own
// 255 ms.
TEST_P(CrossTest, AStartDuringARunFinishesTheEarlierRunFirst) {
    WithApp([&] {
        CUpdateCross cross;
        Owner second;
        CDirectDrawSurface third;
        ASSERT_EQ(third.Create(kWidth, kHeight, kSystemMemory), 0);
        third.Fill(0, 255, 255);
        cross.Start(1000, screen, &oldPicture, &newPicture, nullptr, &owner, &Owner::OnDone);
        Frame(30);
        // Armed just for the duration of Start; it is removed below, before the second run ends
        // and calls back rightfully.
        second.duringCallback = [&] { ADD_FAILURE() << "the new run called back from Start"; };
        owner.duringCallback = [&] { EXPECT_EQ(At(5, 5), New()) << "finished, not dropped"; };
        cross.Start(500, screen, &newPicture, &third, nullptr, &second, &Owner::OnDone);
        EXPECT_EQ(owner.calls, 1);
        second.duringCallback = nullptr;
        EXPECT_EQ(MsUntilEnded(cross), 255u);
        EXPECT_EQ(second.calls, 1);
        EXPECT_EQ(owner.calls, 1);
        EXPECT_EQ(At(5, 5), PixelAt(third, 5, 5));
    });
}

// A task later in the frame than the transitions, as the scene is when it starts the next fade.
class LaterTask : public CTask {
public:
    // Phase 1 is the phase that the fixture's Frame runs, so this handler shares the frame with
    // the fades.
    LaterTask() { SetHandler(1, &LaterTask::Frame); }
    void Frame() {
        // The slot is emptied before the job is called, so a job runs once and could set the next
        // one from inside itself.
        if (work)
            std::exchange(work, nullptr)();
    }
    std::function<void()> work;
};

// A fade of 0 ms ends in the first frame, its callback leaves a job, and the later task starts the
// same object again before that frame is over. The end of the first run must not take the second
// down with it.
TEST_P(CrossTest, AFadeStartedLaterInTheFrameItEndedInRuns) {
    WithApp([&] {
        CUpdateCross cross;
        Owner second;
        LaterTask later;
        app.GetTaskList().AddTask(&later, 0x90000000u);
        owner.duringCallback = [&] {
            later.work = [&] {
                cross.Start(500, screen, &newPicture, &oldPicture, nullptr, &second,
                            &Owner::OnDone);
            };
        };
        cross.Start(0, screen, &oldPicture, &newPicture, nullptr, &owner, &Owner::OnDone);
        Frame(1);
        EXPECT_EQ(owner.calls, 1);
        EXPECT_TRUE(cross.IsRunning());
        // The new run still has its full length, 255 steps of 1 ms, counted from the frame it was
        // started in.
        EXPECT_EQ(MsUntilEnded(cross), 255u);
        EXPECT_EQ(second.calls, 1);
        EXPECT_EQ(At(5, 5), Old());
        // The task is a local object, so it leaves the list before it is destroyed.
        app.GetTaskList().RemoveTask(&later);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, CrossTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);

using NoiseTest = TransitionTest;

// Each half gets 500 of the 1000 ms, and 500 >> 8 makes a step of 1 ms, so a half lasts 255 ms and
// the whole fade 510.
TEST_P(NoiseTest, RunsTwoHalvesThroughFreshNoise) {
    WithApp([&] {
        CDirectDrawSurface noise;
        ASSERT_EQ(noise.Create(kWidth, kHeight, kSystemMemory), 0);
        CUpdateNoise fade;
        ASSERT_EQ(fade.Start(1000, screen, &oldPicture, &newPicture, &noise, nullptr, &owner,
                             &Owner::OnDone),
                  1);
        Frame(0);
        EXPECT_EQ(At(10, 10), Old()) << "no step has passed";
        // These frames stop one step before the end of the first half.
        for (int i = 0; i < 254; ++i)
            Frame(1);
        const pixel::Rgb late = At(10, 10);
        Frame(1);  // step 255 of the first half: noise alone
        EXPECT_NE(At(10, 10), late) << "the noise changes every frame";
        EXPECT_TRUE(fade.IsRunning());
        EXPECT_EQ(MsUntilEnded(fade), 255u);
        EXPECT_EQ(At(10, 10), New());
        EXPECT_EQ(owner.calls, 1);
    });
}

TEST_P(NoiseTest, ALongFadesSecondHalfStartsFromTheNoise) {
    WithApp([&] {
        CDirectDrawSurface noise;
        ASSERT_EQ(noise.Create(kWidth, kHeight, kSystemMemory), 0);
        CUpdateNoise fade;
        // 40 s: each half's step lasts 78 ms, longer than a frame.
        fade.Start(40000, screen, &oldPicture, &newPicture, &noise, nullptr, &owner,
                   &Owner::OnDone);
        // Half of 40000 ms is 20000, and 255 steps of 78 ms take 19890, so this single frame
        // covers the first half. The next 33 ms are less than one step, which leaves the screen
        // equal to the noise surface.
        Frame(20000);  // the first half ends on noise alone
        Frame(33);
        EXPECT_EQ(At(10, 10), PixelAt(noise, 10, 10));
        EXPECT_TRUE(fade.IsRunning());
    });
}

// Even with no time to fill, the halves take one frame each, so the run ends on the second frame
// and not on the first.
TEST_P(NoiseTest, AShortFadeCompletesEachHalfOnItsFirstFrame) {
    WithApp([&] {
        CDirectDrawSurface noise;
        ASSERT_EQ(noise.Create(kWidth, kHeight, kSystemMemory), 0);
        CUpdateNoise fade;
        for (uint32_t ms : {0u, 1u}) {
            fade.Start(ms, screen, &oldPicture, &newPicture, &noise, nullptr, &owner,
                       &Owner::OnDone);
            EXPECT_EQ(MsUntilEnded(fade), 2u);
            EXPECT_EQ(At(10, 10), New());
        }
        EXPECT_EQ(owner.calls, 2);
    });
}

TEST_P(NoiseTest, AClickEndsAtOnceKeepingTheLastFrame) {
    WithApp([&] {
        CDirectDrawSurface noise;
        ASSERT_EQ(noise.Create(kWidth, kHeight, kSystemMemory), 0);
        CUpdateNoise fade;
        fade.Start(1000, screen, &oldPicture, &newPicture, &noise, nullptr, &owner, &Owner::OnDone);
        Frame(100);
        const pixel::Rgb last = At(10, 10);
        Click(fade);
        // At 1 ms a step, 100 ms more would change the picture visibly if the fade were still
        // running. The cross fade differs here: its click brings up the new picture.
        Frame(100);
        EXPECT_FALSE(fade.IsRunning());
        EXPECT_EQ(owner.calls, 1);
        EXPECT_EQ(At(10, 10), last);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, NoiseTest,
                         testing::ValuesIn(engine_testing::kDrawableScreenFormats), FormatName);

}  // namespace
