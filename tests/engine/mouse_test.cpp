/*
 * Feeds mouse messages to the window procedure on a headless platform and reads back the position
 * and the capture state. One test calls CMouse directly; the other sends messages through a
 * running application whose picture is narrower than its window.
 */
#include "engine/mouse.h"

#include <gtest/gtest.h>

#include "engine/engine_statics.h"
#include "engine/qlm_app.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"

namespace {

using platform::MakeLParam;
using Pos = std::pair<int, int>;

TEST(Mouse, FollowsMovesWithSignedCoordinatesAndCapturesWhileAButtonIsDown) {
    auto& backend = platform::headless::InstallHeadless();
    WindowHandle hwnd = &backend.window();
    CMouse mouse;
    mouse.WndProc(hwnd, platform::WM_MOUSEMOVE, 0, MakeLParam(300, 200));
    EXPECT_EQ(mouse.GetPos(), (Pos{300, 200}));

    for (uint32_t down : {platform::WM_LBUTTONDOWN, platform::WM_RBUTTONDOWN}) {
        Pos before = mouse.GetPos();
        EXPECT_EQ(mouse.WndProc(hwnd, down, 0, MakeLParam(5, 5)), 0);
        EXPECT_TRUE(backend.window().IsMouseCaptured());
        EXPECT_EQ(mouse.GetPos(), before);  // a press does not move the mouse
        // Dragged out of the window to the left and above.
        mouse.WndProc(hwnd, platform::WM_MOUSEMOVE, 0, MakeLParam(-40, -3));
        EXPECT_EQ(mouse.GetPos(), (Pos{-40, -3}));
        // For both buttons the up message is the down message plus one.
        mouse.WndProc(hwnd, down + 1, 0, MakeLParam(-40, -3));
        EXPECT_FALSE(backend.window().IsMouseCaptured());
    }
}

// Its Main runs inside Run and records the x seen after each move.
class WideApp : public CQLMApp {
public:
    int Main() override {
        GetDraw().GetWideLayout().active = 1;
        auto& window = platform::Active().GetWindow();
        for (int x : {100, 1200, -40}) {
            window.Post(platform::Message{platform::WM_MOUSEMOVE, 0, MakeLParam(x, 384)});
            // Posting only queues the message, so it must be pumped before the position is read.
            PumpMessage();
            seenX.push_back(GetMouse().GetPos().first);
        }
        return 0;
    }
    std::vector<int> seenX;
};

TEST(Mouse, WideLayoutGivesCoordinatesOfThePicture) {
    platform::headless::InstallHeadless();
    CQLMApp::Setup(103, 1, 2);
    WideApp app;
    app.Run(1024, 768, CQLMApp::kCapsSystemMemory, 0, 1, 1280, 768);
    // The 1024-wide picture is centred in 1280, leaving 128 on each side: 100 - 128 = -28.
    // Positions beside the picture are not clamped.
    EXPECT_EQ(app.seenX, (std::vector<int>{-28, 1072, -168}));
    EXPECT_EQ(&app.GetMouse(), &g_Mouse());
}

}  // namespace
