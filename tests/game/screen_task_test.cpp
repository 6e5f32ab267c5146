/*
 * Checks the life of a screen task: how it enters the task list, hands control back to its owner,
 * pauses, and leaves. Most tests run inside the application through WithApp, because Start links
 * the screen into the task list and the window's receiver list. Leaving takes two steps: End or
 * Suspend(1) marks the screen, and the next RunPhase(0) unlinks it, so the tests run a phase
 * before they expect it gone. The return value of Start tells the cases apart: 0 for a screen
 * newly linked, 2 for one that was still in the list.
 */
#include "game/screen_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/qlm_app.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "tests/engine/test_app.h"

namespace {

using engine_testing::TestApp;

// The owner: counts its end callbacks and may act from inside one.
class Owner : public CTask {
public:
    // The count goes up before duringCallback runs, so a nested call made from inside it would
    // show as an extra count.
    int OnChildDone() {
        ++calls;
        if (duringCallback)
            duringCallback();
        return 1;
    }
    int calls = 0;
    std::function<void()> duringCallback;
};

class Screen : public CScreenTask {
public:
    Screen() {
        SetClassNames("CTestScreen", "CTestScreen::label");
        // Hooks Frame to phase 0, so each RunPhase(0) on a running screen adds one to frames.
        SetHandler(0, &Screen::Frame);
    }
    void Frame() { ++frames; }
    int frames = 0;
};

class ScreenTaskTest : public testing::Test {
protected:
    // Runs `body` with the application's window, task list and receivers in place.
    void WithApp(std::function<void()> body) {
        app.body = std::move(body);
        CQLMApp::Setup(103, 1, 2);
        app.Run(1024, 768, CQLMApp::kCapsSystemMemory, 0, 1, 1280, 768);
    }
    bool Listed(CWndReceiver* receiver) {
        auto all = app.GetWindow().GetReceiverList().GetReceivers();
        return std::find(all.begin(), all.end(), receiver) != all.end();
    }
    CTaskManager& Tasks() { return app.GetTaskList(); }

    // Declared before app because members are built in that order: the headless backend is in
    // place when TestApp is constructed.
    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    TestApp app;
};

TEST_F(ScreenTaskTest, StartRunsTheScreenAndEndCallsTheOwnerBackOnce) {
    WithApp([&] {
        Owner owner;
        Screen screen;
        EXPECT_EQ(screen.GetReceiverName(), "CTestScreen");
        EXPECT_EQ(screen.GetName(), "CTestScreen::label");

        screen.SetOwner(&owner);
        screen.SetEndCallback(&Owner::OnChildDone);
        // A click left over from before the start: Start has to clear it, or the screen would open
        // as if already clicked.
        screen.SetClicked(1);
        EXPECT_EQ(screen.Start(0x80000000u), 0);
        EXPECT_TRUE(Tasks().IsLinked(&screen));
        EXPECT_EQ(screen.GetPriority(), 0x80000000u);
        EXPECT_TRUE(Listed(&screen));
        EXPECT_EQ(screen.GetKind(), 0) << "a game object";
        EXPECT_EQ(screen.GetClicked(), 0);

        screen.End();
        // The first End used up the owner and the callback, so this one has nothing left to call
        // and the count stays at 1.
        screen.End();
        EXPECT_EQ(owner.calls, 1);
        EXPECT_EQ(screen.GetOwner(), nullptr);
        EXPECT_TRUE(screen.IsDetachRequested());
        EXPECT_TRUE(Tasks().IsLinked(&screen)) << "it leaves at the end of the phase";
        Tasks().RunPhase(0);
        EXPECT_FALSE(Tasks().IsLinked(&screen));
    });
}

TEST_F(ScreenTaskTest, ACallbackOfAnyFormIsCalledWithTheOwner) {
    WithApp([&] {
        // A screen hands a fade a callback that resumes the screen itself, whatever the
        // owner's class.
        Owner owner;
        Screen screen;
        Screen resumed;
        CTask* calledWith = nullptr;
        screen.SetOwner(&owner);
        screen.SetEndCallback([&](CTask& task) {
            calledWith = &task;
            // resumed was never started, so Restart links it here, and its result serves as the
            // callback's own.
            return resumed.Restart();
        });
        screen.Start(0x80000000u);
        screen.End();
        EXPECT_EQ(calledWith, &owner);
        EXPECT_TRUE(Tasks().IsLinked(&resumed));
        EXPECT_FALSE(screen.HasEndCallback());
        EXPECT_EQ(owner.calls, 0);
    });
}

TEST_F(ScreenTaskTest, EndWithoutOwnerOrWithoutCallbackCallsNothing) {
    WithApp([&] {
        Owner owner;
        Screen noCallback, noOwner;
        noCallback.SetOwner(&owner);
        noOwner.SetEndCallback(&Owner::OnChildDone);
        noCallback.Start(0x80000000u);
        noOwner.Start(0x80000000u);
        noCallback.End();
        noOwner.End();
        EXPECT_EQ(owner.calls, 0);
    });
}

TEST_F(ScreenTaskTest, WhatTheCallbackSetsOnTheSameScreenIsClearedAfterIt) {
    WithApp([&] {
        Owner owner;
        Screen screen;
        int nested = 0;
        owner.duringCallback = [&] {
            // Keeps the callback from arming the screen more than once, should it be called again.
            if (++nested > 1)
                return;
            // Opened again from its own end callback, and ended from inside it too.
            screen.SetOwner(&owner);
            screen.SetEndCallback(&Owner::OnChildDone);
        };
        screen.SetOwner(&owner);
        screen.SetEndCallback(&Owner::OnChildDone);
        screen.Start(0x80000000u);
        // End calls the owner, the callback arms the screen again, and End then clears what it
        // set. That is why the owner is null afterwards and the next End leaves the count at 1.
        screen.End();
        EXPECT_EQ(owner.calls, 1);
        EXPECT_EQ(screen.GetOwner(), nullptr);
        EXPECT_FALSE(screen.HasEndCallback());
        screen.End();
        EXPECT_EQ(owner.calls, 1);

        // An End from inside the callback finds nothing to call instead of calling itself.
        owner.duringCallback = [&] { screen.End(); };
        screen.SetOwner(&owner);
        screen.SetEndCallback(&Owner::OnChildDone);
        screen.End();
        EXPECT_EQ(owner.calls, 2);
    });
}

TEST_F(ScreenTaskTest, StartOnARunningScreenKeepsItsPlaceButCancelsTheDetach) {
    WithApp([&] {
        Screen screen;
        ASSERT_EQ(screen.Start(0x90000000u), 0);
        // A bare detach request, made without End. The Start below withdraws it, while a Start
        // after a real End does not keep the screen in the list.
        screen.SetDetached(1);
        screen.SetClicked(1);
        screen.SetDecided(1);
        // The new priority is only remembered as the start priority. The task's place in the list
        // still follows 0x90000000.
        EXPECT_EQ(screen.Start(0xA0000000u), 2);
        EXPECT_EQ(screen.GetPriority(), 0x90000000u) << "the list keeps it where it was";
        EXPECT_EQ(screen.GetStartPriority(), 0xA0000000u);
        EXPECT_FALSE(screen.IsDetachRequested());
        EXPECT_EQ(screen.GetClicked(), 0);
        EXPECT_EQ(screen.GetDecided(), 0);
    });
}

TEST_F(ScreenTaskTest, AnEndOfAScreenThatIsNotRunningDoesNotEndItsNextRun) {
    WithApp([&] {
        Screen screen;
        screen.Start(0x80000000u);
        screen.End();
        Tasks().RunPhase(0);
        screen.End();  // closed again after it left: nothing to end
        // The order of the passes matters: the first leaves the screen running, and the second
        // needs a running screen to suspend.
        for (bool viaSuspend : {false, true}) {
            const int before = screen.frames;
            if (viaSuspend) {
                screen.Suspend(1);
                // Takes the suspended screen out without giving it a frame: three phases run in
                // this pass, yet frames grows by 2. The End that follows meets a screen outside
                // the list and must leave no mark that would stop it after Suspend(0).
                Tasks().RunPhase(0);
                screen.End();
                screen.Suspend(0);
            } else {
                screen.Start(0x80000000u);
            }
            Tasks().RunPhase(0);
            Tasks().RunPhase(0);
            EXPECT_EQ(screen.frames, before + 2) << viaSuspend;
            EXPECT_TRUE(Tasks().IsLinked(&screen)) << viaSuspend;
        }
        // Ended and started again before the sweep: it is still running, so the end stands.
        screen.End();
        EXPECT_EQ(screen.Start(0x80000000u), 2);
        Tasks().RunPhase(0);
        EXPECT_FALSE(Tasks().IsLinked(&screen));
    });
}

TEST_F(ScreenTaskTest, SuspendTakesTheScreenOutAndBringsItBackAtItsPriority) {
    WithApp([&] {
        Owner owner;
        Screen screen;
        screen.SetOwner(&owner);
        screen.SetEndCallback(&Owner::OnChildDone);
        screen.Start(0x90000000u);

        screen.Suspend(1);
        Tasks().RunPhase(0);
        EXPECT_FALSE(Tasks().IsLinked(&screen));
        EXPECT_EQ(owner.calls, 0) << "suspending is no end";
        // The receiver list has a sweep of its own, so it is purged before the screen is expected
        // to be missing from it.
        app.GetWindow().GetReceiverList().Purge();
        EXPECT_FALSE(Listed(&screen));

        screen.Suspend(0);
        EXPECT_TRUE(Tasks().IsLinked(&screen));
        EXPECT_EQ(screen.GetPriority(), 0x90000000u);
        EXPECT_TRUE(Listed(&screen));
        screen.Suspend(0);  // running already: nothing
        EXPECT_TRUE(Tasks().IsLinked(&screen));

        screen.Suspend(1);
        Tasks().RunPhase(0);
        // Unlike Suspend(0), which brought back 0x90000000, Restart links the screen at the fixed
        // kScreenPriority.
        EXPECT_EQ(screen.Restart(), 0);
        EXPECT_EQ(screen.GetPriority(), CScreenTask::kScreenPriority);
    });
}

TEST_F(ScreenTaskTest, ClicksAreEnterAndButtonReleasesWhileInputIsEnabled) {
    struct Row {
        uint32_t msg;
        uintptr_t wParam;
        bool enabled, clicks;
    };
    const std::vector<Row> rows = {
        {platform::WM_KEYUP, platform::VK_RETURN, true, true},
        {platform::WM_KEYDOWN, platform::VK_RETURN, true, false},
        {platform::WM_KEYUP, platform::VK_SPACE, true, false},
        {platform::WM_LBUTTONUP, 0, true, true},
        {platform::WM_RBUTTONUP, 0, true, true},
        {platform::WM_LBUTTONDOWN, 0, true, false},
        {platform::WM_KEYUP, platform::VK_RETURN, false, false},
        {platform::WM_LBUTTONUP, 0, false, false},
    };
    for (const Row& row : rows) {
        // A new screen for each row, so a click noted in one row cannot satisfy the next. It is
        // never started: WndProc works on the flags without the application running.
        Screen screen;
        screen.SetInputEnabled(row.enabled ? 1 : 0);
        EXPECT_EQ(screen.WndProc(nullptr, row.msg, row.wParam, 0), 0);
        EXPECT_EQ(screen.GetClicked(), row.clicks ? 1 : 0) << row.msg << " " << row.wParam;
        EXPECT_EQ(screen.GetDecided(), row.clicks ? 1 : 0);
    }
}

TEST_F(ScreenTaskTest, AScreenDestroyedWhileRunningLeavesTheTaskList) {
    WithApp([&] {
        auto screen = std::make_unique<Screen>();
        screen->Start(0x80000000u);
        // Kept only as an address to look up; the object is gone by the time it is used. The two
        // phases at the end would reach the dead screen if its destructor had left it linked.
        const CTask* gone = screen.get();
        screen.reset();
        EXPECT_FALSE(Tasks().IsLinked(gone));
        Tasks().RunPhase(0);
        Tasks().RunPhase(1);
    });
}

}  // namespace
