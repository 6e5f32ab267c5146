// The application's input layer: the receiver's slots, the functions the key table gives them,
// and the queue flush of a click.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/draw.h"
#include "engine/task_manager.h"
#include "game/debug_viewers.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/key_assign.h"
#include "game/option_block.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "scene/game_main.h"
#include "screens/yes_no_dialog.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"

namespace {

using game_testing::GameFolder;
using game_testing::LayoutTable;
using Input = std::pair<int, int>;  // slot, pressed

// Slot 9 (Delete and the middle button) and Shift stay unassigned.
constexpr char kKeyTable[] =
    "キー,機能\n"
    "ホイール奥,履歴スクロール\n"
    "なし,\n"
    "左ボタン,決定\n"
    "右ボタン,メニュー\n"
    "Enter・ホイール手前,決定2\n"
    "Space,ウィンドウ消去\n"
    "Ctrl,スキップ\n"
    "Shift,\n"
    "Backspace,取消\n"
    "Delete・中ボタン,\n"
    "Insert,\nHome,\nEnd,\nPage Up,\nPage Down,\nEsc,\n"
    "F1,オート\n";

// The game with the test's own main loop, recording the slots its receiver produces.
class InputGame : public CGameApp {
public:
    // Takes the place of the game's own loop: the test's body runs once, after StartGame has
    // succeeded, and pumps messages or runs task phases itself where it needs them.
    int Main() override {
        if (StartGame())
            body();
        return 0;
    }
    // Records every slot before deciding what to do with it. With forward off the input stops
    // here, so a test can look at the slots alone without the game acting on them.
    int OnInput(int slot, int pressed) override {
        inputs.emplace_back(slot, pressed);
        return forward ? CGameApp::OnInput(slot, pressed) : 0;
    }
    // Counts the call and still starts the title, so the demo test can tell a return to the title
    // from a return to the script.
    void StartTitle(int intro) override {
        ++titleStarts;
        CGameApp::StartTitle(intro);
    }
    // The message as the window hands it over; its result.
    int Send(uint32_t msg, uintptr_t wParam, intptr_t lParam = 0) {
        // Calls the window procedure directly, past the message queue, so the effect is there when
        // the call returns. Tests about the queue itself push into the headless window and call
        // PumpMessage instead.
        return WndProc(nullptr, msg, wParam, lParam);
    }
    int KeyUp(uint32_t key) { return Send(platform::WM_KEYUP, key); }

    std::function<void()> body;
    std::vector<Input> inputs;
    bool forward = true;
    int titleStarts = 0;
};

class GameInputTest : public testing::Test {
protected:
    // Replaces the folder's default two-row table before Run writes the archives. The rows below
    // the heading line give the slots in order, counted from 0: the wheel away is 0, the left
    // button 2, Enter 4, Ctrl 6 and F1 16. Moving a row therefore changes the slots the tests
    // expect.
    GameInputTest() { folder.archives["system.arc"]["system2.lib"] = LayoutTable(kKeyTable); }
    // Runs `body` in the started game, its play running when `playing`.
    void Run(bool playing, std::function<void()> body) {
        // Captures by reference, which holds because RunGame calls it before Run returns.
        game.body = [&] {
            if (playing) {
                // A failed ASSERT returns from this lambda only: the test's body is skipped, but
                // Run still goes on to put the current folder back.
                ASSERT_TRUE(e2e::StartPlayAfterFade(game, "main.txt"));
            }
            body();
        };
        // The archives and settings have to be on disk before RunGame starts the game, so changes
        // to folder must be made before Run is called.
        folder.Write();
        const std::filesystem::path oldDir = std::filesystem::current_path();
        std::filesystem::current_path(folder.game());
        RunGame(game);
        std::filesystem::current_path(oldDir);
    }
    CGameMain& Scene() { return game.GetScene(); }
    OptionBlock& Options() { return game.GetScene().GetOptions(); }
    int ClickState() { return game.GetScene().Play().advance.clickState; }

    // Members are built in this order, so the headless backend is installed and the folder has set
    // the environment variables before the game is constructed.
    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    InputGame game;
};

TEST_F(GameInputTest, TheReceiverTurnsKeysButtonsAndTheWheelIntoSlots) {
    Run(true, [&] {
        game.forward = false;
        // A wheel message carries its distance in the high 16 bits of wParam, hence the shift; a
        // positive distance is the wheel turned away from the player.
        const int wheelAway = platform::WHEEL_DELTA << 16;
        const int wheelToward = -platform::WHEEL_DELTA << 16;
        const struct {
            const char* what;
            uint32_t msg;
            uintptr_t wParam;
            std::vector<Input> slots;
            int result;
        } rows[] = {
            {"Enter down", platform::WM_KEYDOWN, platform::VK_RETURN, {{4, 1}}, 0},
            {"Enter up", platform::WM_KEYUP, platform::VK_RETURN, {{4, 0}}, 0},
            {"Ctrl up", platform::WM_KEYUP, platform::VK_CONTROL, {{6, 0}}, 0},
            {"F1 up", platform::WM_KEYUP, platform::VK_F1, {{16, 0}}, 0},
            {"an unassigned key", platform::WM_KEYUP, platform::VK_SHIFT, {}, 0},
            {"a key without a slot", platform::WM_KEYUP, platform::VK_LEFT, {}, 0},
            {"left down", platform::WM_LBUTTONDOWN, 0, {{2, 1}}, 0},
            {"left up", platform::WM_LBUTTONUP, 0, {{2, 0}}, 0},
            {"right down", platform::WM_RBUTTONDOWN, 0, {{3, 1}}, 0},
            {"right up", platform::WM_RBUTTONUP, 0, {{3, 0}}, 0},
            {"a button of an unassigned slot", platform::WM_MBUTTONUP, 0, {{9, 0}}, 0},
            {"wheel away", platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(wheelAway), {{0, 0}}, 1},
            {"wheel toward",
             platform::WM_MOUSEWHEEL,
             static_cast<uintptr_t>(wheelToward),
             {{4, 0}},
             1},
            {"the close box", platform::WM_SYSCOMMAND, platform::SC_CLOSE, {}, 1},
            {"the screen saver", platform::WM_SYSCOMMAND, platform::SC_SCREENSAVE, {}, 1},
            {"another system command", platform::WM_SYSCOMMAND, platform::SC_KEYMENU, {}, 0},
            {"the background", platform::WM_ERASEBKGND, 0, {}, 1},
        };
        // An unassigned key such as Shift yields no slot, while the middle button yields slot 9
        // although that slot has no function: the key table filters keys but not buttons. The
        // wheel comes as a release only, and turning it toward the player gives slot 4, the same
        // as Enter.
        for (const auto& row : rows) {
            game.inputs.clear();
            EXPECT_EQ(game.Send(row.msg, row.wParam), row.result) << row.what;
            EXPECT_EQ(game.inputs, row.slots) << row.what;
        }
        // Closes the yes/no dialog before the wheel is tried, since the rows above included the
        // close box.
        game.GetYesNo().End();

        // During a choice the wheel toward the player would pick the row under the pointer.
        Scene().Play().choices.listActive = 1;
        game.inputs.clear();
        // The result 1 says the message was handled even though no slot came of it, so the turn is
        // swallowed and not passed on.
        EXPECT_EQ(game.Send(platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(wheelToward)), 1);
        EXPECT_TRUE(game.inputs.empty());
        EXPECT_EQ(game.Send(platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(wheelAway)), 1);
        EXPECT_EQ(game.inputs, (std::vector<Input>{{0, 0}}));
        Scene().Play().choices.listActive = 0;

        // With the wheel switched off, or no play running, the wheel is the screens' own.
        game.inputs.clear();
        // Here the result is 0, unlike during a choice: the receiver leaves the message unhandled
        // and records no slot.
        Options().wheel = 0;
        EXPECT_EQ(game.Send(platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(wheelAway)), 0);
        Options().wheel = 1;
        Scene().End();
        // Ending the scene is followed by a run of phase 0, so that the task list acts on it
        // before the wheel is tried again.
        game.GetTaskList().RunPhase(0);
        EXPECT_EQ(game.Send(platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(wheelAway)), 0);
        EXPECT_TRUE(game.inputs.empty());
    });
}

TEST_F(GameInputTest, AClickKeepsEveryReleaseWhileKeysTypedAheadAreDropped) {
    Run(false, [&] {
        game.forward = false;
        auto& window = backend.window();
        window.PushMouseButton(platform::WM_LBUTTONDOWN, 10, 10);
        window.PushMouseButton(platform::WM_LBUTTONUP, 10, 10);
        window.PushKey(platform::VK_F1, true);
        window.PushKey(platform::VK_F1, false);
        window.PushMouseButton(platform::WM_RBUTTONDOWN, 10, 10);
        window.PushMouseButton(platform::WM_RBUTTONUP, 10, 10);
        window.PushMouseButton(platform::WM_LBUTTONDOWN, 20, 20);
        window.PushMouseButton(platform::WM_LBUTTONUP, 20, 20);
        // Eight messages are queued, so ten pumps are more than enough to empty the queue.
        for (int i = 0; i < 10; ++i)
            game.PumpMessage();
        // The first press drops the waiting key press; the key's release still acts, and no
        // click loses its release.
        const std::vector<Input> expected = {{2, 1}, {2, 0}, {16, 0}, {3, 1},
                                             {3, 0}, {2, 1}, {2, 0}};
        EXPECT_EQ(game.inputs, expected);
    });
}

TEST_F(GameInputTest, AHeldEnterActsOnceOnItsRelease) {
    Run(true, [&] {
        // Repeated presses stand for the key repeat of a held key. Only the one release after them
        // may change the click state.
        for (int repeat = 0; repeat < 3; ++repeat) {
            game.Send(platform::WM_KEYDOWN, platform::VK_RETURN);
            EXPECT_EQ(ClickState(), CSceneAdvance::kNoClick) << "a press never acts";
        }
        game.KeyUp(platform::VK_RETURN);
        EXPECT_EQ(ClickState(), CSceneAdvance::kAdvance);
        // The same function called with pressed set to 1 reports 0, so the release above was what
        // advanced the text.
        EXPECT_EQ(game.DoCommand(CKeyAssign::kDecide2, 1), 0);
    });
}

TEST_F(GameInputTest, NothingActsWhileTheDialogIsUp) {
    Run(true, [&] {
        // Both modes start switched on because a release of their key would switch them off;
        // finding them still 1 afterwards shows that the command was stopped.
        Options().skipMode = 1;
        Options().autoMode = 1;
        ASSERT_EQ(game.AskQuestion(0), 1);
        // Runs one past kLastCode, so that a code without a function is tried along with the real
        // ones.
        for (int code = 0; code <= CKeyAssign::kLastCode + 1; ++code)
            EXPECT_EQ(game.DoCommand(code, 0), 0) << code;
        // These two go the whole way through the receiver, where the loop above called DoCommand
        // directly. Without the dialog, Ctrl would end the skip and the left button would set the
        // click state.
        game.KeyUp(platform::VK_CONTROL);
        game.Send(platform::WM_LBUTTONUP, 0);
        EXPECT_EQ(Options().skipMode, 1);
        EXPECT_EQ(Options().autoMode, 1);
        EXPECT_EQ(ClickState(), CSceneAdvance::kNoClick);
        EXPECT_EQ(game.GetDraw().IsFullScreen(), 0);
        EXPECT_FALSE(backend.window().IsMinimized());
        EXPECT_EQ(game.GetQuitRequest(), 0) << "not even the quit command";
    });
}

TEST_F(GameInputTest, TheViewerCommandsShowNothingAndThePlayGoesOn) {
    Run(true, [&] {
        // The script's position is kept so that the end of the test can show that no command moved
        // the play on.
        const int position = Scene().Play().script.Position();
        const CDebugViewer* viewers[] = {&game.GetViewerSurf(), &game.GetViewerSound(),
                                         &game.GetViewerScript(), &game.GetViewerTask()};
        // Relies on the viewer codes being consecutive, from kSurfaceViewer to kTaskViewer.
        for (int code = CKeyAssign::kSurfaceViewer; code <= CKeyAssign::kTaskViewer; ++code) {
            EXPECT_EQ(game.DoCommand(code, 0), 1) << code;
            EXPECT_EQ(game.DoCommand(code, 0), 1) << "a second toggle asks to show again";
        }
        for (const CDebugViewer* viewer : viewers) {
            EXPECT_EQ(viewer->IsVisible(), 0);
            // Not being visible is not enough: a viewer must not have joined the task list either,
            // while the scene must still be in it.
            EXPECT_FALSE(game.GetTaskList().IsLinked(viewer));
        }
        EXPECT_TRUE(game.GetTaskList().IsLinked(&Scene()));
        EXPECT_EQ(Scene().Play().script.Position(), position);
        EXPECT_EQ(game.GetQuitRequest(), 0);
    });
}

TEST_F(GameInputTest, CodesActOnTheirReleaseOnTheSceneAndTheWindow) {
    Run(true, [&] {
        // A press does nothing for any code, the one past the end included, so the releases below
        // start from an untouched state.
        for (int code = 0; code <= CKeyAssign::kLastCode + 1; ++code)
            EXPECT_EQ(game.DoCommand(code, 1), 0) << "press of " << code;
        EXPECT_EQ(game.DoCommand(-1, 0), 0);
        EXPECT_EQ(game.DoCommand(CKeyAssign::kLastCode + 1, 0), 0);
        EXPECT_EQ(game.DoCommand(CKeyAssign::kMenu, 0), 1) << "handled, without an action";

        // Skip and auto: a mode that is on stops at once, one that is off is requested.
        for (const auto& [code, mode, request] :
             {std::tuple{CKeyAssign::kSkip, &OptionBlock::skipMode, &OptionBlock::requestSkip},
              std::tuple{CKeyAssign::kAuto, &OptionBlock::autoMode, &OptionBlock::requestAuto}}) {
            // Starts with the mode on. The first release turns it off and leaves the request at 0;
            // the second finds it off and only raises the request, so the mode itself stays 0
            // until something else serves the request.
            Options().*mode = 1;
            EXPECT_EQ(game.DoCommand(code, 0), 1);
            EXPECT_EQ(Options().*mode, 0) << code;
            EXPECT_EQ(Options().*request, 0) << code;
            EXPECT_EQ(game.DoCommand(code, 0), 1);
            EXPECT_EQ(Options().*mode, 0) << code;
            EXPECT_EQ(Options().*request, 1) << code;
            // Cleared so that a skip request left over from the first round cannot affect the auto
            // round or the checks after the loop.
            Options().*request = 0;
        }

        game.DoCommand(CKeyAssign::kDisplayMode, 0);
        EXPECT_EQ(game.GetDraw().IsFullScreen(), 1);
        // Set by hand to the opposite of the expected values, so that the checks below show the
        // minimize command itself wrote windowed and ended the skip.
        Options().windowed = 0;
        Options().skipMode = 1;
        game.DoCommand(CKeyAssign::kMinimize, 0);
        EXPECT_EQ(game.GetDraw().IsFullScreen(), 0);
        EXPECT_EQ(Options().windowed, 1);
        EXPECT_EQ(Options().skipMode, 0);
        EXPECT_TRUE(backend.window().IsMinimized());

        // Losing the focus leaves full screen too.
        game.DoCommand(CKeyAssign::kDisplayMode, 0);
        Options().windowed = 0;
        // A wParam of 0 means the application is being deactivated. As with minimizing, both the
        // draw state and the windowed option have to change.
        game.Send(platform::WM_ACTIVATEAPP, 0);
        EXPECT_EQ(game.GetDraw().IsFullScreen(), 0);
        EXPECT_EQ(Options().windowed, 1);

        EXPECT_EQ(game.DoCommand(CKeyAssign::kQuit, 0), 1);
        EXPECT_TRUE(game.IsQuestionRunning()) << "the quit question";
        EXPECT_EQ(game.GetQuitRequest(), 1);
        game.GetYesNo().End();
        // Withdraws the quit request that closing the question is not relied on to clear, so that
        // the last checks run without a pending quit.
        game.RequestQuit(0);

        // The scene's own commands wait for the scene to run.
        Scene().End();
        game.GetTaskList().RunPhase(0);
        Options().skipMode = 1;
        // The code still counts as handled, but with the scene gone the mode stays on; while the
        // scene ran, the same release turned it off.
        EXPECT_EQ(game.DoCommand(CKeyAssign::kSkip, 0), 1);
        EXPECT_EQ(Options().skipMode, 1);
    });
}

TEST_F(GameInputTest, ADemoEndsOnAnyButtonOrAnAssignedKeyButOnItsRelease) {
    Run(true, [&] {
        const struct {
            const char* what;
            uint32_t msg;
            uintptr_t wParam;
            bool ends;
        } rows[] = {
            {"an unassigned key", platform::WM_KEYUP, platform::VK_SHIFT, false},
            {"a key without a slot", platform::WM_KEYUP, 'A', false},
            {"a press", platform::WM_KEYDOWN, platform::VK_RETURN, false},
            {"a button press", platform::WM_LBUTTONDOWN, 0, false},
            {"an assigned key", platform::WM_KEYUP, platform::VK_CONTROL, true},
            {"a button of an unassigned slot", platform::WM_MBUTTONUP, 0, true},
            {"the left button", platform::WM_LBUTTONUP, 0, true},
        };
        for (const auto& row : rows) {
            // Set again for each row, because a row that ends the demo leaves this mode.
            Scene().SetExtrasMode(CGameMain::kDemo);
            // Titles are counted from here, so each row is judged by its own difference: exactly
            // one new title when the demo ends and none otherwise.
            const int titles = game.titleStarts;
            game.Send(row.msg, row.wParam);
            EXPECT_EQ(Scene().GetExtrasMode() != CGameMain::kDemo, row.ends) << row.what;
            EXPECT_EQ(game.titleStarts - titles, row.ends ? 1 : 0) << row.what;
        }

        // A demo the script began returns to where it began instead.
        ASSERT_TRUE(e2e::StartPlayAfterFade(game, "main.txt"));
        ASSERT_EQ(Scene().BeginDemo(2, "", "start"), 1);
        ASSERT_EQ(Scene().GetExtrasMode(), CGameMain::kDemo);
        const int titles = game.titleStarts;
        // Space is assigned in the key table, so its release ends the demo. This time the demo
        // record goes back to 0, the mode returns to normal play and the title count stays as it
        // was.
        EXPECT_EQ(game.KeyUp(platform::VK_SPACE), 0);
        EXPECT_EQ(Scene().GetDemoRecord(), 0);
        EXPECT_EQ(Scene().GetExtrasMode(), CGameMain::kNormalPlay);
        EXPECT_EQ(game.titleStarts, titles);
    });
}

TEST_F(GameInputTest, TheLoadCodesPutTheirSaveInThePlaysPlace) {
    Run(true, [&] {
        EXPECT_EQ(game.DoCommand(CKeyAssign::kQuickSave, 0), 1);
        EXPECT_TRUE(game.IsQuestionRunning()) << "the quick save asks first";
        // Ends the question without an answer, then runs a phase, so that the dialog does not
        // block the load codes below as it blocks every command while it is up.
        game.GetYesNo().End();
        game.GetTaskList().RunPhase(0);

        // The quick load's cross fade holds the scene for a second: it comes last.
        for (const auto& [code, save] : {std::pair{CKeyAssign::kLastChoice, "save_sel.sav"},
                                         std::pair{CKeyAssign::kQuickLoad, "saveq.sav"}}) {
            // The value is saved as 3 and then changed to 7, so reading 3 after the load proves
            // that it came from the save. Both lie within the range 0 to 9 that the variable table
            // gives f_day, and neither is its starting value of 1.
            game.GetVariables().SetValue("f_day", 3);
            ASSERT_EQ(Scene().SaveGame(save), 1) << save;
            game.GetVariables().SetValue("f_day", 7);
            EXPECT_EQ(game.DoCommand(code, 0), 1);
            EXPECT_EQ(game.GetVariables().GetValue("f_day"), 3) << save;
        }
    });
}

}  // namespace
