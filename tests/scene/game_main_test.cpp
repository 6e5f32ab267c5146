// The scene task inside the running application: play start and end, its foreground task, the
// window messages it answers, and the return to the title.

#include "scene/game_main.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/task_manager.h"
#include "game/debug_viewers.h"
#include "game/file_source.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "presentation/transitions.h"
#include "scene/draw_message.h"
#include "scene/save_data.h"
#include "tests/game/game_folder.h"

namespace {

using game_testing::GameFolder;
using game_testing::Sjis;
using game_testing::ToBytes;

class SceneGame : public CGameApp {
public:
    int Main() override {
        if (StartGame())
            body();
        return 0;
    }
    void StartTitle(int intro) override {
        titleStarts.push_back(intro);
        CGameApp::StartTitle(intro);
    }
    // A play starts behind a cross-fade of a second: the scene runs again once the fade called
    // it back. False when it did not come back.
    bool StartPlayed(std::string_view script) {
        GetScene().StartPlay(script, {});
        for (int frame = 0; frame < 100; ++frame) {
            if (!StepFrame())
                return false;
            if (GetTaskList().IsLinked(&GetScene()))
                return true;
        }
        return false;
    }
    std::function<void()> body;
    std::vector<int> titleStarts;  // the argument of each start of the title
};

class GameMainTest : public testing::Test {
protected:
    GameMainTest() {
        folder.archives["msg.arc"]["main.txt"] = ToBytes(Sjis("<Inc f_day>text<KW>rest"));
        folder.archives["msg.arc"]["second.txt"] =
            ToBytes("<Mov f_day, 5><DemoRun back><SystemIcon ON><TitleReturn>[back]<Mov f_day, 7>");
        folder.archives["msg.arc"]["cross.txt"] = ToBytes(
            "<ImageLoad 0, sub.bmp><Update Cross, 500><Inc f_day><Update MaskCross, 500, sub.bmp>"
            "<Inc f_day><ImageMove 0, 300, 0, 0, ON>");
        folder.archives["dat.arc"]["variable.csv"] = ToBytes(
            "kind,name,value,min,max\r\nINT,G_CLEAR,0,0,1\r\nINT,f_day,1,0,9\r\n"
            "INT,g_scene_mode,0,0,1\r\nINT,g_scene_page,0,0,9\r\nINT,g_scene_no,0,0,9\r\n");
    }
    void Run(const std::function<void(SceneGame&)>& body) {
        folder.Write();
        const std::filesystem::path oldDir = std::filesystem::current_path();
        std::filesystem::current_path(folder.game());
        SceneGame game;
        game.body = [&] { body(game); };
        RunGame(game);
        std::filesystem::current_path(oldDir);
    }

    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    GameFolder folder;
};

TEST_F(GameMainTest, APlayRunsTheSceneAndItsForegroundUntilTheTitleReturn) {
    Run([&](SceneGame& game) {
        CGameMain& scene = game.GetScene();
        CTaskManager& tasks = game.GetTaskList();
        EXPECT_FALSE(tasks.IsLinked(&scene));

        ASSERT_TRUE(game.StartPlayed({}));
        EXPECT_TRUE(tasks.IsLinked(&game.GetDrawMessage()));
        EXPECT_EQ(game.GetDrawMessage().GetTarget(), game.GetDraw().GetSecondarySurface());
        EXPECT_EQ(scene.Play().script.FileName(), "main.txt");
        // The fade ran the script nothing yet.
        EXPECT_EQ(game.GetVariables().GetValue("f_day"), 1);
        ASSERT_TRUE(game.StepFrame());
        EXPECT_EQ(game.GetVariables().GetValue("f_day"), 2);

        // A new play from another script: the variables start from their declarations again.
        ASSERT_TRUE(game.StartPlayed("second.txt"));
        ASSERT_TRUE(game.StepFrame());
        EXPECT_EQ(game.GetVariables().GetValue("f_day"), 5);
        EXPECT_EQ(scene.GetExtrasMode(), CGameMain::kDemo);
        EXPECT_EQ(game.GetVariables().GetValue("g_scene_mode"), 1);
        // The demo's play ended at TitleReturn: scene and foreground are gone, the demo mode
        // and its variables are reset, the settings and the read flags are written.
        ASSERT_TRUE(game.StepFrame());
        EXPECT_FALSE(tasks.IsLinked(&scene));
        EXPECT_FALSE(tasks.IsLinked(&game.GetDrawMessage()));
        EXPECT_EQ(scene.GetExtrasMode(), CGameMain::kNormalPlay);
        EXPECT_EQ(game.GetVariables().GetValue("g_scene_mode"), 0);
        EXPECT_TRUE(std::filesystem::exists(folder.game() / "sys" / "option.dat"));
        EXPECT_TRUE(std::filesystem::exists(folder.game() / "sys" / "kidoku.dat"));
    });
}

TEST_F(GameMainTest, TheGameReportsItsVariablesScriptsAndChannelsToTheDebugViewers) {
    Run([&](SceneGame& game) {
        const CViewerNumList& variables = game.GetViewerNumList();
        EXPECT_EQ(variables.GetItemCount(), 5);
        ASSERT_TRUE(game.StartPlayed({}));
        ASSERT_TRUE(game.StepFrame());
        EXPECT_EQ(game.GetViewerSound().GetChannelCount(), CSceneSound::kChannelCount);
        std::vector<std::string> notices;
        for (const CViewerNumList::Notice& notice : variables.GetNotices())
            notices.push_back(notice.text + "|" + notice.detail);
        const std::string frame(36, '=');
        const std::vector<std::string> expected = {
            frame + "|", Sjis("【Read】 main.txt 読込") + "|0", frame + "|", "f_day|2"};
        EXPECT_EQ(notices, expected);
    });
}

TEST_F(GameMainTest, ASaveInSaveFolderTakesThePlayBackToWhereItWas) {
    Run([&](SceneGame& game) {
        CGameMain& scene = game.GetScene();
        ASSERT_TRUE(game.StartPlayed({}));
        ASSERT_TRUE(game.StepFrame());  // waits behind "text"
        const int position = scene.Play().script.Position();
        ASSERT_EQ(scene.SaveGame("save12.sav"), 1);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(game::ReadPlayerFile(folder.game(), "save", "save12.sav", bytes));
        EXPECT_GT(bytes.size(), save_data::kSlots);

        game.GetVariables().SetValue("f_day", 9);
        scene.Play().script.SetPosition(0);
        ASSERT_EQ(scene.LoadGame("save12.sav"), 1);
        EXPECT_EQ(scene.Play().script.Position(), position);
        EXPECT_EQ(game.GetVariables().GetValue("f_day"), 2);
        EXPECT_EQ(scene.LoadGame("..\\sys\\option.dat"), 0);
        EXPECT_EQ(scene.SaveGame("..\\escape.sav"), 0);
        EXPECT_FALSE(std::filesystem::exists(folder.game() / "escape.sav"));
    });
}

TEST_F(GameMainTest, TheScenesMouseAndKeysFeedItsClickStateAndStopItsModes) {
    Run([&](SceneGame& game) {
        CGameMain& scene = game.GetScene();
        ASSERT_TRUE(game.StartPlayed({}));
        OptionBlock& options = scene.GetOptions();
        CSceneAdvance& advance = scene.Play().advance;

        options.skipMode = 1;
        options.autoMode = 1;
        scene.WndProc(nullptr, platform::WM_LBUTTONDOWN, 0, 0);
        EXPECT_EQ(advance.clickState, CSceneAdvance::kPressed);
        EXPECT_EQ(options.skipMode, 0);
        EXPECT_EQ(options.autoMode, 0);

        scene.WndProc(nullptr, platform::WM_KEYDOWN, platform::VK_DOWN, 0);
        EXPECT_EQ(advance.arrowKey, 4);
        scene.WndProc(nullptr, platform::WM_KEYDOWN, 'A', 0);
        EXPECT_EQ(advance.arrowKey, 4);
        scene.WndProc(nullptr, platform::WM_MOUSEMOVE, 0, 0);
        EXPECT_EQ(advance.mouseMoved, 1);

        // The default right-click action hides the windows, and the next one shows them.
        EXPECT_EQ(scene.WndProc(nullptr, platform::WM_RBUTTONUP, 0, 0), 1);
        EXPECT_EQ(scene.Play().windows.hidden, 1);
        // With the windows hidden, a plain advance only brings them back.
        EXPECT_EQ(scene.RequestAdvance(0), 0);
        EXPECT_EQ(scene.Play().windows.hidden, 0);
        EXPECT_EQ(scene.RequestAdvance(0), 1);
        EXPECT_EQ(advance.clickState, CSceneAdvance::kAdvance);

        // The skip toggle: a right click during skip leaves it off; the next one asks for it,
        // and the scene's next update grants it.
        options.rightClickAction = 0;
        options.skipUnread = 1;
        scene.Play().advance.barShown = 1;
        scene.Play().ShowSystemBar(0);
        ASSERT_EQ(scene.SetSkipMode(1), 1);
        scene.WndProc(nullptr, platform::WM_RBUTTONUP, 0, 0);
        EXPECT_EQ(options.skipMode, 0);
        scene.WndProc(nullptr, platform::WM_RBUTTONUP, 0, 0);
        EXPECT_EQ(options.skipMode, 0);
        EXPECT_EQ(options.requestSkip, 1);
        scene.Update();
        EXPECT_EQ(options.skipMode, 1);
        scene.StopSkip();
    });
}

TEST_F(GameMainTest, AScreenOverTheSceneEndsItAndItsEndCallbackStartsItAgain) {
    Run([&](SceneGame& game) {
        CGameMain& scene = game.GetScene();
        CTaskManager& tasks = game.GetTaskList();
        ASSERT_TRUE(game.StartPlayed({}));
        ASSERT_TRUE(game.StepFrame());

        // As a screen does once it has faded in.
        scene.SuspendOverlays(1);
        scene.End();
        ASSERT_TRUE(game.StepFrame());
        EXPECT_FALSE(tasks.IsLinked(&scene));
        EXPECT_FALSE(tasks.IsLinked(&game.GetDrawMessage()));

        scene.Play().advance.clickState = CSceneAdvance::kAdvance;
        scene.OnChildDone();
        EXPECT_TRUE(tasks.IsLinked(&scene));
        EXPECT_EQ(scene.Play().advance.clickState, CSceneAdvance::kNoClick);
        // The foreground comes back with the scene's next update.
        ASSERT_TRUE(game.StepFrame());
        EXPECT_TRUE(tasks.IsLinked(&game.GetDrawMessage()));
    });
}

TEST_F(GameMainTest, AReturnToTheTitleFromUnderAScreenLeavesTheForegroundOut) {
    Run([&](SceneGame& game) {
        CGameMain& scene = game.GetScene();
        CTaskManager& tasks = game.GetTaskList();
        ASSERT_TRUE(game.StartPlayed({}));
        ASSERT_TRUE(game.StepFrame());
        // A screen over the scene took the foreground out, then asked for the title.
        scene.SuspendOverlays(1);
        ASSERT_TRUE(game.StepFrame());
        scene.ReturnToTitle();
        ASSERT_TRUE(game.StepFrame());
        ASSERT_TRUE(game.StepFrame());
        EXPECT_FALSE(tasks.IsLinked(&scene));
        // The play is over: nothing of it may draw over the title.
        EXPECT_FALSE(tasks.IsLinked(&game.GetDrawMessage()));
    });
}

TEST_F(GameMainTest, TheTitleComesBackWithItsIntroOnlyAfterTheSpecialPlay) {
    struct Row {
        int mode;
        int intro;  // 0: with the intro
    } rows[] = {
        {CGameMain::kNormalPlay, 1},
        {CGameMain::kDemo, 1},
        {CGameMain::kSpecialPlay, 0},
    };
    for (const Row& row : rows) {
        Run([&](SceneGame& game) {
            CGameMain& scene = game.GetScene();
            scene.StartPlay({}, {});
            scene.SetExtrasMode(row.mode);
            scene.ReturnToTitle();
            EXPECT_EQ(game.titleStarts, std::vector<int>{row.intro}) << row.mode;
        });
    }
}

TEST_F(GameMainTest, TheSettingsChooseTheWindowFullScreenOrTheWideLayoutAtStartUp) {
    struct Row {
        int windowed;
        int wide;
        int fullScreen;
        int wideActive;
    } rows[] = {
        {1, 0, 0, 0},
        {1, 1, 0, 0},  // the wide layout is a full screen one
        {0, 0, 1, 0},
        {0, 1, 1, 1},
    };
    for (const Row& row : rows) {
        CVariableList variables;
        CSystemData settings(variables);
        settings.Options().windowed = row.windowed;
        settings.Options().wide = row.wide;
        ASSERT_EQ(settings.WriteSystemData(folder.game(), CSystemData::kFileName, {}), 1);
        Run([&](SceneGame& game) {
            EXPECT_EQ(game.GetDraw().IsFullScreen(), row.fullScreen) << row.windowed << row.wide;
            EXPECT_EQ(game.GetDraw().IsWideActive(), row.wideActive) << row.windowed << row.wide;
            game.Shutdown();
        });
    }
}

TEST_F(GameMainTest, ThePlayOpensWithAQuantisedSecondsFadeThatAClickOrTheEndOfThePlayEnds) {
    Run([&](SceneGame& game) {
        CGameMain& scene = game.GetScene();
        CTaskManager& tasks = game.GetTaskList();
        const uint32_t start = backend.clock().NowMs();
        ASSERT_TRUE(game.StartPlayed({}));
        // 1000 ms in 255 steps of 3 ms; the frame that passes the last step calls back.
        const uint32_t took = backend.clock().NowMs() - start;
        EXPECT_GE(took, 765u);
        EXPECT_LT(took, 765u + 40u);

        // A click ends the fade at its next frame and starts the scene again.
        scene.StartPlay({}, {});
        ASSERT_TRUE(game.StepFrame());
        EXPECT_FALSE(tasks.IsLinked(&scene));
        game.GetUpdateCross().WndProc(nullptr, platform::WM_LBUTTONUP, 0, 0);
        ASSERT_TRUE(game.StepFrame());
        EXPECT_TRUE(tasks.IsLinked(&scene));
        EXPECT_FALSE(game.GetUpdateCross().IsRunning());

        // A play that ends while its fade runs stays ended: the fade ends without calling back.
        scene.StartPlay({}, {});
        ASSERT_TRUE(game.StepFrame());
        scene.ReturnToTitle();
        EXPECT_FALSE(game.GetUpdateCross().IsRunning());
        for (int frame = 0; frame < 40; ++frame)
            ASSERT_TRUE(game.StepFrame());
        EXPECT_FALSE(tasks.IsLinked(&scene));
        EXPECT_EQ(scene.OnChildDone(), 0);
        EXPECT_FALSE(tasks.IsLinked(&scene));
    });
}

TEST_F(GameMainTest, UpdateWaitsForTheCrossFadeItStartsAndGoesOnAtOnceWhenOneRefuses) {
    Run([&](SceneGame& game) {
        CGameMain& scene = game.GetScene();
        CTaskManager& tasks = game.GetTaskList();
        ASSERT_TRUE(game.StartPlayed("cross.txt"));
        // The script's Update starts a 500 ms cross fade: the scene waits 255 ms for it.
        ASSERT_TRUE(game.StepFrame());
        EXPECT_FALSE(tasks.IsLinked(&scene));
        const uint32_t start = backend.clock().NowMs();
        while (!tasks.IsLinked(&scene) && backend.clock().NowMs() - start < 2000)
            ASSERT_TRUE(game.StepFrame());
        const uint32_t took = backend.clock().NowMs() - start;
        EXPECT_GE(took, 255u - 40u);
        EXPECT_LT(took, 255u + 40u);
        EXPECT_EQ(game.GetVariables().GetValue("f_day"), 1);
        // A mask smaller than the screen: the fade refuses, the scene stays and goes on at the
        // next frame.
        ASSERT_TRUE(game.StepFrame());
        EXPECT_TRUE(tasks.IsLinked(&scene));
        EXPECT_EQ(game.GetVariables().GetValue("f_day"), 2);
        ASSERT_TRUE(game.StepFrame());
        EXPECT_EQ(game.GetVariables().GetValue("f_day"), 3);
    });
}

}  // namespace
