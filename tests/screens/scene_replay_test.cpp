// The scene replay: its list's pages, a locked cell doing nothing, the replay of an unlocked cell
// with the scene variables it sets, and the return that brings the player back to its page.

#include "screens/scene_replay.h"

#include <gtest/gtest.h>

#include <string>

#include "game/variable_list.h"
#include "scene/game_main.h"
#include "tests/screens/extras_fixture.h"

namespace {

using namespace extras_testing;
using game_testing::Picture;

class SceneReplayTest : public ExtrasTest {
protected:
    SceneReplayTest() {
        auto& gra = folder.archives["gra.arc"];
        gra["scene_bg.bmp"] = Picture(1024, 768, 0, 0, 255);
        gra["scene_chip.bmp"] = Picture(512, 256, 255, 0, 0, 255);
        gra["MEMORYS_thum.bmp"] = Picture(640, 1440, 0, 255, 0);
        folder.archives["system.arc"]["system6-2.lib"] = game_testing::LayoutTable(GridLayout());
        std::string list =
            "回想リスト\r\nno,name,type,names\r\n-\r\n1,replay.txt,フラグ,f_seen_a\r\n";
        // A page's 26th cell line is passed over; the list goes on with the next page.
        for (int cell = 2; cell <= 26; ++cell)
            list += std::to_string(cell) + ",×\r\n";
        list += "【二ページ】\r\n1,×\r\n2,×\r\n3,replay.txt,,f_seen_a,f_seen_b\r\n";
        folder.archives["dat.arc"][Sjis("回想リストグループ1.csv")] = ToBytes(Sjis(list.c_str()));
    }

    static bool OpenReplay(ExtrasGame& game, int first = 1) {
        if (game.GetModeScene().Open(nullptr, nullptr, first) != 1)
            return false;
        return RunUntilRunning(game, game.GetModeScene(), CModeScene::kRun);
    }
};

TEST_F(SceneReplayTest, AnUnlockedSceneReplaysWithItsPageAndNumberAndTheReturnComesBackToItsPage) {
    Run([&](ExtrasGame& game) {
        CVariableList& variables = game.GetVariables();
        variables.SetValue("f_seen_b", 1);
        ASSERT_TRUE(OpenReplay(game));
        CModeScene& replay = game.GetModeScene();
        EXPECT_EQ(replay.IsUnlocked(0, 0), 0);
        ClickAt(game, CellX(0) + 10, CellY(0) + 10);
        EXPECT_EQ(replay.m_state, CModeScene::kRun) << "a locked cell does nothing";
        EXPECT_EQ(replay.CellOf(0, 24).name, Sjis("×"));

        ClickAt(game, 120, 30);
        ASSERT_EQ(replay.m_page, 1);
        ASSERT_EQ(replay.IsUnlocked(1, 2), 1) << "a type word the replay does not know is flags";
        ClickAt(game, CellX(2) + 10, CellY(2) + 10);
        CGameMain& scene = game.GetScene();
        EXPECT_EQ(scene.GetExtrasMode(), CGameMain::kSceneReplay);
        EXPECT_EQ(variables.GetValue("g_scene_mode"), 1);
        EXPECT_EQ(variables.GetValue("g_scene_page"), 2);
        EXPECT_EQ(variables.GetValue("g_scene_no"), 3);
        EXPECT_TRUE(RunUntilLinked(game, scene, 100));
        EXPECT_FALSE(game.GetTaskList().IsLinked(&replay));

        scene.ReturnToTitle();
        ASSERT_TRUE(RunUntilRunning(game, replay, CModeScene::kRun));
        EXPECT_EQ(replay.m_page, 1) << "back on the page of the scene";
        EXPECT_TRUE(game.titleStarts.empty());
        // Its own fade's end resumed this screen and forgot the replay.
        EXPECT_EQ(scene.GetExtrasMode(), CGameMain::kNormalPlay);
        EXPECT_EQ(variables.GetValue("g_scene_page"), 0);

        // Pages wrap between 0 and 1; the right button closes it and starts the title.
        ClickAt(game, 120, 30);
        EXPECT_EQ(replay.m_page, 0);
        ClickAt(game, 30, 30);
        EXPECT_EQ(replay.m_page, 1);
        backend.window().PushMouseButton(platform::WM_RBUTTONUP, 10, 10);
        EXPECT_TRUE(RunUntil(game, [&] { return !game.GetTaskList().IsLinked(&replay); }));
        EXPECT_EQ(game.titleStarts, std::vector<int>{1});
    });
}

}  // namespace
