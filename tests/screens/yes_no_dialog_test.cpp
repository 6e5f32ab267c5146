/*
 * Drives the yes/no dialog inside a headless game by pushing mouse and key messages and stepping
 * frames. Play runs each test body within a running game, where the body opens a question and
 * watches its state. An answer is first chosen, by hovering or an arrow key (m_answer), then
 * confirmed (m_decided), and the dialog stays shown until it has faded out (m_shown). Messages
 * take effect only when a frame is stepped, so the order of pushes and steps matters throughout.
 */
#include "screens/yes_no_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "scene/game_main.h"
#include "tests/game/game_folder.h"
#include "tests/screens/dialog_answer.h"
#include "tests/screens/screen_game.h"

namespace {

using game_testing::GameFolder;
using platform::VK_ESCAPE;
using platform::VK_LEFT;
using platform::VK_RETURN;
using platform::VK_RIGHT;

// The buttons lie side by side, so one height serves both and x alone picks the answer.
constexpr int kOverYesX = 440;
constexpr int kOverNoX = 580;
constexpr int kButtonsY = 390;

using TestGame = screens_testing::ScreenGame;

class YesNoDialogTest : public testing::Test {
protected:
    void Play(const std::function<void()>& body) {
        folder.Write();
        game.body = body;
        const auto oldDir = std::filesystem::current_path();
        // The game runs with its own folder as the working directory. The old one is put back
        // afterwards, since it belongs to the whole test process.
        std::filesystem::current_path(folder.game());
        RunGame(game);
        std::filesystem::current_path(oldDir);
    }
    CYesNoManager& Dialog() { return game.GetYesNo(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            game.StepFrame();
    }
    // Frames until the dialog has faded out; how many it took (at most 30).
    int FramesToClose() {
        int frames = 0;
        // The limit turns a dialog that never closes into a failed check instead of an endless
        // loop.
        while (Dialog().m_shown && frames < 30) {
            game.StepFrame();
            ++frames;
        }
        return frames;
    }
    // The position is on neither button: a click confirms the answer that the last mouse move or
    // key chose.
    void Click() { backend.window().PushMouseButton(platform::WM_LBUTTONUP, 0, 0); }

    // Declared first so that the headless backend is installed before the game is constructed.
    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    TestGame game;
};

TEST_F(YesNoDialogTest, WithConfirmationsOffEveryKnownQuestionIsAnsweredYesAtOnce) {
    Play([&] {
        game.GetScene().GetOptions().confirmations = 0;
        for (int type = 0; type <= 9; ++type) {
            // Cleared each time, or the yes from the previous type would satisfy the check.
            Dialog().m_answer = 0;
            EXPECT_EQ(Dialog().Open(type), 1) << type;
            EXPECT_EQ(Dialog().m_answer, CYesNoManager::kYes) << type;
            EXPECT_EQ(Dialog().m_shown, 0) << type;
            EXPECT_FALSE(game.GetTaskList().IsLinked(&Dialog())) << type;
        }
    });
}

TEST_F(YesNoDialogTest, AClickDuringTheFadeInIsIgnoredAndALaterOneAnswers) {
    Play([&] {
        // The mouse rests on yes before the dialog opens, so only the fade-in can be the reason
        // that the early click does nothing.
        backend.window().PushMouseMove(kOverYesX, kButtonsY);
        game.StepFrame();
        ASSERT_EQ(Dialog().Open(0), 1);
        EXPECT_EQ(Dialog().Open(2), 0) << "one question at a time";
        Click();
        Frames(6);
        EXPECT_EQ(Dialog().m_alpha, 255);
        EXPECT_EQ(Dialog().m_decided, 0) << "the early click is forgotten";
        game.StepFrame();  // the first hit test: the mouse is over yes
        EXPECT_EQ(Dialog().m_answer, CYesNoManager::kYes);
        EXPECT_EQ(Dialog().m_decided, 0);

        Click();
        game.StepFrame();
        EXPECT_EQ(Dialog().m_decided, 1);
        // Both the mouse over no and the right arrow try to change the answer after it was
        // confirmed.
        backend.window().PushMouseMove(kOverNoX, kButtonsY);
        backend.window().PushKey(VK_RIGHT, true);
        EXPECT_EQ(FramesToClose(), 6) << "255, 205, 155, 105, 55, 5";
        EXPECT_EQ(Dialog().m_answer, CYesNoManager::kYes) << "a decided answer stays";
        EXPECT_FALSE(game.GetTaskList().IsLinked(&Dialog()));
    });
}

TEST_F(YesNoDialogTest, KeysChooseEnterConfirmsOnlyAnAnswerAndEscapeSaysNo) {
    Play([&] {
        // The mouse far from both buttons: Enter alone has nothing to confirm.
        backend.window().PushMouseMove(10, 10);
        game.StepFrame();
        ASSERT_EQ(Dialog().Open(7), 1);
        ASSERT_TRUE(screens_testing::RunUntilTheDialogAnswers(game));
        EXPECT_EQ(Dialog().m_answer, 0);
        backend.window().PushKey(VK_RETURN, false);
        Frames(2);
        EXPECT_EQ(Dialog().m_decided, 0);

        // An arrow chooses; a mouse move away clears it again.
        backend.window().PushKey(VK_LEFT, true);
        game.StepFrame();
        EXPECT_EQ(Dialog().m_answer, CYesNoManager::kYes);
        // The mouse was already off both buttons when the arrow chose yes, so it is the movement
        // that makes the dialog test the position again and drop the answer.
        backend.window().PushMouseMove(20, 20);
        Frames(2);
        EXPECT_EQ(Dialog().m_answer, 0);

        // Escape needs no earlier choice: m_answer is 0 here, and it both chooses no and closes
        // the dialog.
        backend.window().PushKey(VK_ESCAPE, false);
        FramesToClose();
        EXPECT_EQ(Dialog().m_answer, CYesNoManager::kNo);
        EXPECT_EQ(Dialog().m_shown, 0);
    });
}

TEST_F(YesNoDialogTest, NothingBelowTheDialogSeesItsKeysAndClicks) {
    Play([&] {
        CGameMain& scene = game.GetScene();
        ASSERT_EQ(Dialog().Open(0), 1);
        // The scene starts while the question is already up, so a click count of 0 means that the
        // dialog kept the input from it.
        scene.Start(CScreenTask::kScreenPriority);
        backend.window().PushMouseButton(platform::WM_LBUTTONUP, 0, 0);
        backend.window().PushKey(VK_RETURN, false);
        Frames(2);
        EXPECT_EQ(scene.GetClicked(), 0);
    });
}

}  // namespace
