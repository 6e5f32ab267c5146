// The demo's fortune chapter on the headless backend, as a player plays it: the tarot screen
// opens over the play, the player points at the cards and takes the lovers, and the flow chart
// opened afterwards shows the branch that card opened, with the play standing on it.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "scene/game_main.h"
#include "scene/scene_play.h"
#include "screens/flow_chart.h"
#include "screens/tarot.h"
#include "screens/yes_no_dialog.h"
#include "tests/game/game_folder.h"
#include "tests/screens/dialog_answer.h"
#include "tests/screens/screen_game.h"

namespace {

using game_testing::GameFolder;
using screens_testing::RunUntil;

constexpr int kLovers = 3;      // the record the script deals the lovers into
constexpr int kLoversRow = 80;  // the flow chart's node of the lovers' branch: page 3, number 8

TEST(FortunePlayTest, TheCardTakenOpensItsBranchOfTheFlowChart) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    ASSERT_TRUE(folder.UseBuiltDemo());
    screens_testing::RunScreenGame(folder, [&] {
        CGameApp& game = *g_pGameApp;
        ASSERT_TRUE(e2e::StartPlayAfterFade(game, "fortune.txt"));
        CGameMain& scene = game.GetScene();
        CTarot& tarot = game.GetTarot();
        // The fortune teller speaks; a click and the cards are dealt.
        ASSERT_TRUE(RunUntil(game, [&] {
            if (scene.Play().advance.keyWait)
                scene.RequestAdvance(0);
            return tarot.IsOpen() && tarot.m_state == 1;
        }));
        EXPECT_FALSE(game.GetTaskList().IsLinked(&scene)) << "the play waits under the cards";

        int place = 0;
        while (tarot.m_order[static_cast<size_t>(place)] != kLovers)
            ++place;
        const int x = CTarot::PlacePosition(place).first + 50;
        const int y = CTarot::PlacePosition(place).second + 80;
        backend.window().PushMouseMove(x, y);
        ASSERT_TRUE(RunUntil(
            game, [&] { return tarot.m_hovered == place; }, 10));
        ASSERT_TRUE(RunUntil(
            game, [&] { return tarot.m_cardAlpha == 255; }, 30))
            << "the large picture fades in";
        backend.window().PushMouseButton(platform::WM_LBUTTONDOWN, x, y);
        backend.window().PushMouseButton(platform::WM_LBUTTONUP, x, y);
        ASSERT_TRUE(RunUntil(
            game, [&] { return game.GetYesNo().m_shown != 0; }, 10));
        ASSERT_TRUE(screens_testing::AnswerTheDialog(game, backend, CYesNoManager::kYes));
        ASSERT_TRUE(RunUntil(game, [&] { return game.GetTaskList().IsLinked(&scene); }));

        // The lovers' branch: its line of the story runs and leaves its marks.
        ASSERT_TRUE(RunUntil(game, [&] { return scene.Play().advance.keyWait != 0; }));
        const CVariableList& variables = game.GetVariables();
        EXPECT_EQ(variables.GetValue("g_zap203"), 1);
        EXPECT_EQ(variables.GetValue("flow_no"), 8);
        EXPECT_EQ(scene.Play().choices.lastTarot, kLovers + 1);

        ASSERT_EQ(scene.Play().OpenFlow(), 1);
        CFlow& flow = game.GetFlow();
        ASSERT_TRUE(RunUntil(game, [&] { return flow.IsOpen() && flow.m_state == 1; }));
        game.StepFrame();
        EXPECT_EQ(flow.m_page, 2) << "the chapter's page";
        EXPECT_TRUE(CFlow::IsNodeVisible(kLoversRow, variables));
        EXPECT_TRUE(flow.IsCurrentNode(kLoversRow));
        EXPECT_FALSE(CFlow::IsNodeVisible(kLoversRow - 2, variables)) << "the magician's branch";

        // The right button closes the chart and the play goes on to its end.
        backend.window().PushMouseButton(platform::WM_RBUTTONDOWN, 10, 10);
        backend.window().PushMouseButton(platform::WM_RBUTTONUP, 10, 10);
        EXPECT_TRUE(RunUntil(game, [&] { return game.GetTaskList().IsLinked(&scene); }));
        EXPECT_FALSE(flow.IsOpen());
        EXPECT_FALSE(std::filesystem::exists(folder.game() / "GameErrorLog.txt"));
    });
}

}  // namespace
