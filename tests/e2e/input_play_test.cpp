// The whole game on the headless backend plays the demo's bar script with the demo's own key
// table: clicks and Enter move the text on, Ctrl starts skip, and nothing acts while the quit
// question is up.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "scene/game_main.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"
#include "tests/screens/dialog_answer.h"

namespace {

namespace fs = std::filesystem;

class InputGame : public CGameApp {
public:
    explicit InputGame(platform::headless::HeadlessBackend& backend) : backend_(backend) {}

    int Main() override {
        if (!StartGame())
            return 0;
        if (e2e::StartPlayAfterFade(*this, "bar.txt") && LineAfter(30) == 1)
            Play();
        EndGame();
        return 0;
    }

    bool played = false;

private:
    int Line() { return GetVariables().GetValue("bar_line"); }
    int LineAfter(int frames) {
        for (int i = 0; i < frames; ++i)
            StepFrame();
        return Line();
    }
    // The line once its text shows whole: the first click on a line still revealing only
    // completes it.
    int RevealedLine() {
        for (int i = 0; i < 1000 && !GetScene().Play().windows.IsRevealed(); ++i)
            StepFrame();
        return Line();
    }
    void Play() {
        played = true;
        auto& window = backend_.window();
        ASSERT_EQ(RevealedLine(), 1);
        window.PushMouseMove(100, 600);
        window.PushMouseButton(platform::WM_LBUTTONDOWN, 100, 600);
        window.PushMouseButton(platform::WM_LBUTTONUP, 100, 600);
        EXPECT_EQ(LineAfter(10), 2) << "a click away from the bar moves the text on";
        ASSERT_EQ(RevealedLine(), 2);

        for (int repeat = 0; repeat < 4; ++repeat)
            window.PushKey(platform::VK_RETURN, true);
        EXPECT_EQ(LineAfter(10), 2) << "a held Enter waits for its release";
        window.PushKey(platform::VK_RETURN, false);
        EXPECT_EQ(LineAfter(10), 3);
        ASSERT_EQ(RevealedLine(), 3);

        // The quit question is up: neither a click, the wheel nor Ctrl moves the text on.
        window.PushKey(platform::VK_END, true);
        window.PushKey(platform::VK_END, false);
        LineAfter(3);
        ASSERT_TRUE(IsQuestionRunning()) << "End asks the quit question";
        window.PushWheel(-platform::WHEEL_DELTA, 100, 600);
        window.PushMouseButton(platform::WM_LBUTTONDOWN, 100, 600);
        window.PushMouseButton(platform::WM_LBUTTONUP, 100, 600);
        window.PushKey(platform::VK_CONTROL, true);
        window.PushKey(platform::VK_CONTROL, false);
        EXPECT_EQ(LineAfter(10), 3);
        EXPECT_TRUE(screens_testing::AnswerTheDialog(*this, backend_, CYesNoManager::kNo));
        EXPECT_EQ(LineAfter(10), 3) << "the answer's Enter is the dialog's own";
        EXPECT_EQ(GetScene().GetOptions().skipMode, 0);

        // Ctrl asks for skip, which runs the text on without a click.
        GetScene().GetOptions().skipUnread = 1;
        window.PushKey(platform::VK_CONTROL, true);
        window.PushKey(platform::VK_CONTROL, false);
        EXPECT_GE(LineAfter(30), 4);
    }

    platform::headless::HeadlessBackend& backend_;
};

TEST(InputPlayTest, TheDemosKeysAndButtonsMoveThePlayOn) {
    auto& backend = platform::headless::InstallHeadless();
    game_testing::GameFolder folder;
    if (!folder.UseBuiltDemo())
        GTEST_SKIP() << "the demo target was not built";
    folder.Write();

    InputGame game(backend);
    e2e::RunIn(folder, game);

    EXPECT_TRUE(game.played) << "the bar script did not reach its first line";
    EXPECT_FALSE(fs::exists(folder.game() / "GameErrorLog.txt"))
        << platform::testing::ReadText(folder.game() / "GameErrorLog.txt");
}

}  // namespace
