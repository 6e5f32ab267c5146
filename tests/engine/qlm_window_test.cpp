/*
 * Drives CQLMWindow on the headless backend by calling StaticWndProc as the platform would, with a
 * Recorder in the receiver list to show what gets through. Create puts the window itself first in
 * the list, so tests add the recorder after it. A close request travels as WM_SYSCOMMAND, WM_CLOSE
 * and WM_DESTROY, and a non-zero answer to either of the first two keeps the window. Destroy takes
 * the window down without telling the receivers.
 */
#include "engine/qlm_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/qlm_app.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "velmora_engine/engine_texts.h"

namespace {

using platform::SC_CLOSE;
using platform::WM_CLOSE;
using platform::WM_DESTROY;
using platform::WM_SYSCOMMAND;
using platform::WM_USER;

// Notes the message before answering. Without an `answer` it returns 0, which lets the message go
// on to the default handling.
class Recorder : public CWndReceiver {
public:
    int WndProc(WindowHandle, uint32_t msg, uintptr_t, intptr_t) override {
        seen.push_back(msg);
        return answer ? answer(msg) : 0;
    }
    std::vector<uint32_t> seen;
    std::function<int(uint32_t)> answer;
};

class QLMWindowTest : public testing::Test {
protected:
    void SetUp() override { CQLMApp::Setup(103, 1, 2); }

    // Members are initialised in this order, so the backend is installed before the window object
    // exists.
    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    CQLMWindow window;
    Recorder recorder;
};

TEST_F(QLMWindowTest, CreateMakesTheTitledWindowWithItselfFirstInItsList) {
    ASSERT_EQ(window.Create(), 1);
    EXPECT_EQ(window.GetHandle(), &backend.window());
    EXPECT_TRUE(backend.window().IsCreated());
    EXPECT_EQ(backend.window().GetTitle(), engine_texts::kWindowTitle);
    ASSERT_EQ(window.GetReceiverList().GetCount(), 1);
    EXPECT_EQ(window.GetReceiverList().GetReceivers()[0], &window);
    EXPECT_EQ(window.GetKind(), 1);
    EXPECT_EQ(CQLMWindow::FromHandle(window.GetHandle()), &window);
}

TEST_F(QLMWindowTest, CreateThatFailsLeavesNoWindow) {
    backend.window().FailNextCreate();
    EXPECT_EQ(window.Create(), 0);
    EXPECT_EQ(window.GetHandle(), nullptr);
    // The window must not stay listed as its own receiver after the failure.
    EXPECT_EQ(window.GetReceiverList().GetCount(), 0);
}

TEST_F(QLMWindowTest, IgnoredMessageIsAnsweredZeroWithoutDispatch) {
    ASSERT_EQ(window.Create(), 1);
    window.GetReceiverList().Add(&recorder, 0);
    recorder.answer = [](uint32_t) { return 5; };
    WindowHandle hwnd = window.GetHandle();

    // WM_NULL is the ignored message until another is set. The recorder would answer 5, so a 0
    // here means that the message was not dispatched.
    EXPECT_EQ(CQLMWindow::StaticWndProc(hwnd, platform::WM_NULL, 0, 0), 0);
    window.SetIgnoredMessage(WM_USER);
    EXPECT_EQ(CQLMWindow::StaticWndProc(hwnd, WM_USER, 0, 0), 0);
    EXPECT_EQ(CQLMWindow::StaticWndProc(hwnd, WM_USER + 1, 0, 0), 5);
    EXPECT_EQ(recorder.seen, (std::vector<uint32_t>{WM_USER + 1}));
}

TEST_F(QLMWindowTest, UnansweredCloseRequestClosesAfterTellingTheReceivers) {
    ASSERT_EQ(window.Create(), 1);
    window.GetReceiverList().Add(&recorder, 0);
    // Kept in a local because GetHandle returns null once the window is closed, and the late
    // message below needs the old handle.
    WindowHandle hwnd = window.GetHandle();

    EXPECT_EQ(CQLMWindow::StaticWndProc(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(recorder.seen, (std::vector<uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_FALSE(backend.window().IsCreated());

    // Messages still waiting for the dead window reach nobody.
    CQLMWindow::StaticWndProc(hwnd, WM_USER, 0, 0);
    EXPECT_EQ(recorder.seen.size(), 3u);
}

TEST_F(QLMWindowTest, ReceiverThatAnswersTheCloseRequestKeepsTheWindow) {
    // Answering either step is enough. The same window and recorder serve both rounds, so Create
    // and Add must work again after Destroy.
    for (uint32_t handled : {WM_SYSCOMMAND, WM_CLOSE}) {
        SCOPED_TRACE(handled);
        ASSERT_EQ(window.Create(), 1);
        window.GetReceiverList().Add(&recorder, 0);
        recorder.answer = [handled](uint32_t msg) { return msg == handled ? 1 : 0; };
        CQLMWindow::StaticWndProc(window.GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(backend.window().IsCreated());
        EXPECT_NE(window.GetHandle(), nullptr);
        window.Destroy();
    }
}

TEST_F(QLMWindowTest, DestroyTellsNoReceiverAndMayBeRepeated) {
    ASSERT_EQ(window.Create(), 1);
    window.GetReceiverList().Add(&recorder, 0);
    window.Destroy();
    // The second call finds no window and must do nothing.
    window.Destroy();
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_FALSE(backend.window().IsCreated());
    // The backend object still exists, but its link to the CQLMWindow must be gone.
    EXPECT_EQ(CQLMWindow::FromHandle(&backend.window()), nullptr);
}

TEST_F(QLMWindowTest, SizeCentreAndShowReachThePlatformWindow) {
    ASSERT_EQ(window.Create(), 1);
    window.SetClientSize(1024, 768);
    window.Center();
    window.Show(true);
    int w = 0, h = 0;
    backend.window().GetClientSize(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_TRUE(backend.window().IsCentered());
    EXPECT_TRUE(backend.window().IsVisible());
}

}  // namespace
