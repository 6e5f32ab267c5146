// The whole game on the headless backend plays the demo's bar script from the built demo
// folder: the button bar shows over the scene, and clicks on its buttons reach the play.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "scene/game_main.h"
#include "scene/scene_play.h"
#include "scene/system_button_manager.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"
#include "tests/platform/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::Frame;

// Where the demo's bar puts its buttons: the panel from (600, 4), button column k at
// (606 + 34 k, 8), 32 x 32; the auto button is column 2, the skip button column 3.
constexpr int kAutoX = 606 + 2 * 34 + 4;
constexpr int kSkipX = 606 + 3 * 34 + 4;
constexpr int kButtonY = 8 + 4;
constexpr int kPanelGapX = 603;  // on the panel, left of the first button
constexpr int kPanelGapY = 20;

int RedAt(const Frame& frame, int x, int y) {
    return static_cast<int>(frame.Rgb(x, y) >> 16 & 0xFF);
}

class BarGame : public CGameApp {
public:
    explicit BarGame(platform::headless::HeadlessBackend& backend) : backend_(backend) {}

    int Main() override {
        if (!StartGame())
            return 0;
        if (e2e::StartPlayAfterFade(*this, "bar.txt") && RunUntilLine(1))
            Play();
        EndGame();
        return 0;
    }

    bool started = false;
    int barVisible = 0;
    bool barRunning = false;
    int skipRedBefore = -1;
    int lineAfterPanelClick = 0;
    int skipAfterClick = 0;
    int skipRedWhileSkipping = -1;
    int autoAfterClick = 0;
    int autoAfterSecondClick = 1;

private:
    bool RunUntilLine(int line) {
        for (int frame = 0; frame < 300; ++frame) {
            if (GetVariables().GetValue("bar_line") >= line)
                return true;
            StepFrame();
        }
        return false;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            StepFrame();
    }
    void ClickAt(int x, int y) {
        auto& window = backend_.window();
        window.PushMouseMove(x, y);
        Frames(1);
        window.PushMouseButton(platform::WM_LBUTTONDOWN, x, y);
        Frames(1);
        window.PushMouseButton(platform::WM_LBUTTONUP, x, y);
        Frames(2);
    }

    void Play() {
        started = true;
        // The line waits for a click; skipping unread text is allowed so that skip can start.
        GetScene().GetOptions().skipUnread = 1;
        Frames(5);
        barVisible = GetSystemButtons().IsRootVisible(0);
        // Away from the bar: the skip button in its normal look.
        backend_.window().PushMouseMove(100, 600);
        Frames(2);
        skipRedBefore = RedAt(backend_.presenter().LastFrame(), kSkipX, kButtonY);

        // A full screen shown and gone takes the bar out and puts it back behind the scene,
        // which now sees each press before the bar does.
        GetScene().SuspendOverlays(1);
        GetScene().End();
        Frames(2);
        GetScene().OnChildDone();
        Frames(3);
        barRunning = GetTaskList().IsLinked(&GetSystemButtons());
        // A click on the bar's panel is the bar's: the text stays on its line.
        ClickAt(kPanelGapX, kPanelGapY);
        Frames(3);
        lineAfterPanelClick = GetVariables().GetValue("bar_line");

        // Auto on, then off at once by a second click, whatever the scene does with the press.
        ClickAt(kAutoX, kButtonY);
        autoAfterClick = GetScene().GetOptions().autoMode;
        ClickAt(kAutoX, kButtonY);
        autoAfterSecondClick = GetScene().GetOptions().autoMode;

        ClickAt(kSkipX, kButtonY);
        skipAfterClick = GetScene().GetOptions().skipMode;
        backend_.window().PushMouseMove(100, 600);
        Frames(1);
        skipRedWhileSkipping = RedAt(backend_.presenter().LastFrame(), kSkipX, kButtonY);
    }

    platform::headless::HeadlessBackend& backend_;
};

TEST(SystemBarTest, TheBarShowsOverTheSceneAndItsSkipButtonAsksForSkip) {
    auto& backend = platform::headless::InstallHeadless();
    game_testing::GameFolder folder;
    if (!folder.UseBuiltDemo())
        GTEST_SKIP() << "the demo target was not built";
    folder.Write();

    BarGame game(backend);
    e2e::RunIn(folder, game);

    ASSERT_TRUE(game.started) << "the bar script did not reach its first line";
    EXPECT_EQ(game.barVisible, 1);
    EXPECT_EQ(game.skipRedBefore, 220) << "the skip button's normal look over the scene";
    EXPECT_TRUE(game.barRunning) << "the bar came back after the full screen";
    EXPECT_EQ(game.lineAfterPanelClick, 1);
    EXPECT_EQ(game.autoAfterClick, 1);
    EXPECT_EQ(game.autoAfterSecondClick, 0);
    EXPECT_EQ(game.skipAfterClick, 1);
    EXPECT_EQ(game.skipRedWhileSkipping, 154) << "the pressed look while skipping";
    EXPECT_FALSE(fs::exists(folder.game() / "GameErrorLog.txt"))
        << platform::testing::ReadText(folder.game() / "GameErrorLog.txt");
}

}  // namespace
