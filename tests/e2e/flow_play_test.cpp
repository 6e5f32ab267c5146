// The whole game on the headless backend plays the demo's flow script: started as the title will
// start a play, run by the main loop frame by frame, until its TitleReturn ends the play.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "presentation/transitions.h"
#include "scene/game_main.h"
#include "scene/scene_play.h"
#include "screens/save_load.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"
#include "tests/game/stored_text.h"
#include "tests/platform/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using game_testing::GameFolder;

using stored_text::DemoFolder;

game_testing::Bytes AsStored(const fs::path& path) {
    return game_testing::ToBytes(stored_text::ReadStored(path));
}

class FlowGame : public CGameApp {
public:
    explicit FlowGame(platform::headless::HeadlessBackend& backend) : backend_(backend) {}
    int Main() override {
        if (!StartGame())
            return 0;
        GetScene().StartPlay("flow.txt", {});
        // The play opens with a cross-fade, the scene waiting for it.
        do {
            StepFrame();
        } while (!GetTaskList().IsLinked(&GetScene()) && GetFrameCount() < 100);
        fadeFrames = GetFrameCount();
        // SaveRun opens the save screen over the scene, which a right click closes again.
        while ((GetTaskList().IsLinked(&GetScene()) || GetSaveLoad().IsOpen() ||
                GetTaskList().IsLinked(&GetUpdateCross())) &&
               GetFrameCount() < 300) {
            if (!GetTaskList().IsLinked(&GetScene())) {
                ++screenFrames;
                if (GetSaveLoad().m_state == CSaveLoad::kRunning)
                    backend_.window().PushMouseButton(platform::WM_RBUTTONUP, 0, 0);
            }
            StepFrame();
        }
        EndGame();
        return 0;
    }
    uint64_t fadeFrames = 0;
    uint64_t screenFrames = 0;  // while the save screen ran over the scene

private:
    platform::headless::HeadlessBackend& backend_;
};

TEST(FlowGameTest, TheGamePlaysTheDemoFlowScriptToItsEnd) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    auto& scripts = folder.archives["msg.arc"];
    scripts.clear();
    for (const auto& entry : fs::directory_iterator(DemoFolder() / "scripts"))
        scripts[entry.path().filename().string()] = AsStored(entry.path());
    for (const char* table : {"variable.csv", "iconlist.csv"})
        folder.archives["dat.arc"][table] = AsStored(DemoFolder() / "tables" / table);
    // The layout of the save screen that SaveRun opens.
    for (const std::string table : {"system5-1", "system5-2"})
        folder.archives["system.arc"][table + ".lib"] = game_testing::LayoutTable(
            platform::testing::ReadText(DemoFolder() / "system" / (table + ".csv")));
    folder.Write();

    FlowGame game(backend);
    e2e::RunIn(folder, game);

    // SystemIcon, SaveRun and SystemIcon each end a frame; TitleReturn ends the play.
    EXPECT_EQ(game.GetFrameCount() - game.fadeFrames - game.screenFrames, 4u);
    const CVariableList& variables = game.GetVariables();
    EXPECT_EQ(variables.GetValue("flow_page"), 4);
    EXPECT_EQ(variables.GetValue("flow_no"), 0);
    EXPECT_EQ(variables.GetValue("score"), 26);
    EXPECT_EQ(variables.GetValue("count"), 100);
    EXPECT_GE(variables.GetValue("route"), 1);
    EXPECT_LE(variables.GetValue("route"), 3);
    const StrVariable* player = variables.FindStr("player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(platform::FieldText(player->value), platform::Utf8ToCp932("6番"));
    // The demo came back and reset the scene variables.
    EXPECT_EQ(variables.GetValue("g_scene_mode"), 0);
    EXPECT_EQ(game.GetScene().GetExtrasMode(), CGameMain::kNormalPlay);
    EXPECT_EQ(game.GetScene().GetDemoRecord(), 0);

    // What the play left in the scene: its title, the speaker, the bar and the bars put away.
    CScenePlay& play = game.GetScene().Play();
    EXPECT_EQ(play.windows.Title(), platform::Utf8ToCp932("流れの確認"));
    EXPECT_EQ(play.windows.Speaker(0), platform::Utf8ToCp932("アイ"));
    EXPECT_EQ(play.advance.barShown, 0);
    EXPECT_EQ(play.slots.ScopeTarget(), 0);
    EXPECT_GT(game.screenFrames, 0u) << "SaveRun opened the save screen";
    EXPECT_EQ(play.advance.saveRunPending, 0) << "the save screen ended the request";

    EXPECT_EQ(backend.dialogs().OpenedUrls(),
              std::vector<std::string>{"http://example.com/velmora/"});
    EXPECT_FALSE(fs::exists(folder.game() / "GameErrorLog.txt"))
        << platform::testing::ReadText(folder.game() / "GameErrorLog.txt");
    EXPECT_TRUE(fs::exists(folder.game() / "sys" / "kidoku.dat"));
    EXPECT_TRUE(fs::exists(folder.game() / "sys" / "option.dat"));
}

}  // namespace
