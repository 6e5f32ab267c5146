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
#include "scene/game_main.h"
#include "scene/scene_play.h"
#include "tests/game/game_folder.h"
#include "tests/game/stored_text.h"

namespace {

namespace fs = std::filesystem;
using game_testing::GameFolder;

using stored_text::DemoFolder;

game_testing::Bytes AsStored(const fs::path& path) {
    return game_testing::ToBytes(stored_text::ReadStored(path));
}

class FlowGame : public CGameApp {
public:
    int Main() override {
        if (!StartGame())
            return 0;
        GetScene().StartPlay("flow.txt", {});
        // The play opens with a cross-fade, the scene waiting for it.
        do {
            StepFrame();
        } while (!GetTaskList().IsLinked(&GetScene()) && GetFrameCount() < 100);
        fadeFrames = GetFrameCount();
        while (GetTaskList().IsLinked(&GetScene()) && GetFrameCount() < 300)
            StepFrame();
        EndGame();
        return 0;
    }
    uint64_t fadeFrames = 0;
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
    folder.Write();

    const fs::path oldDir = fs::current_path();
    fs::current_path(folder.game());
    FlowGame game;
    RunGame(game);
    fs::current_path(oldDir);

    // SystemIcon, SaveRun and SystemIcon each end a frame; TitleReturn ends the play.
    EXPECT_EQ(game.GetFrameCount() - game.fadeFrames, 4u);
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
    EXPECT_EQ(play.advance.saveRunPending, 1);

    EXPECT_EQ(backend.dialogs().OpenedUrls(),
              std::vector<std::string>{"http://example.com/velmora/"});
    EXPECT_FALSE(fs::exists(folder.game() / "GameErrorLog.txt"));
    EXPECT_TRUE(fs::exists(folder.game() / "sys" / "kidoku.dat"));
    EXPECT_TRUE(fs::exists(folder.game() / "sys" / "option.dat"));
}

}  // namespace
