// The demo's choice script on the headless backend, as a player plays it: twice, once taking the
// left road and letting the countdown run out, once taking the right road and answering in time,
// each time through the doors of the mask choice. The read flags keep the choices taken.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/kidoku.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "scene/game_main.h"
#include "scene/scene_play.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"

namespace {

namespace fs = std::filesystem;
using game_testing::GameFolder;

// Where a player points: the middle of a choice row, and a door of the hit map.
int RowY(int row) {
    return CSceneChoices::RowTextY(row) + 10;
}
constexpr int kRowX = 500;
constexpr int kDoorX[3] = {262, 512, 762};
constexpr int kDoorY = 380;

// How the player answers: the row of each list (-1 lets a countdown run out) and the door.
struct Player {
    std::array<int, 2> rows;
    int door;
};

class ChoiceGame : public CGameApp {
public:
    explicit ChoiceGame(Player player) : player_(player) {}

    int Main() override {
        if (!StartGame() || !e2e::StartPlayAfterFade(*this, "choice.txt"))
            return 0;
        CGameMain& scene = GetScene();
        CScenePlay& play = scene.Play();
        int lists = 0;
        bool inList = false;
        while (GetTaskList().IsLinked(&scene) && GetFrameCount() < 3000) {
            StepFrame();
            if (play.choices.listActive) {
                if (!inList)
                    ++lists;
                inList = true;
                const int row = player_.rows[std::min(lists, 2) - 1];
                if (row >= 0)
                    Point(scene, kRowX, RowY(row));
            } else if (play.choices.maskActive) {
                Point(scene, kDoorX[player_.door], kDoorY);
            } else {
                inList = false;
                if (play.advance.keyWait)
                    scene.RequestAdvance(0);
            }
        }
        EndGame();
        return 0;
    }

private:
    // The mouse moves to (x, y) and the player clicks there.
    static void Point(CGameMain& scene, int x, int y) {
        scene.WndProc(nullptr, platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
        scene.RequestAdvance(0);
    }
    Player player_;
};

TEST(ChoicePlayTest, TheDemoChoicesPlayBothWaysAndThroughACountdownTimeout) {
    GameFolder folder;
    // The built demo's archives: its scripts, pictures, sounds and tables.
    ASSERT_TRUE(folder.UseBuiltDemo());
    folder.Write();

    const auto play = [&](Player player, int way, int hurry, int door) {
        // A new start of the program: the player quit the last one.
        platform::headless::InstallHeadless();
        ChoiceGame game(player);
        e2e::RunIn(folder, game);
        const CVariableList& v = game.GetVariables();
        EXPECT_EQ(v.GetValue("way"), way);
        EXPECT_EQ(v.GetValue("hurry"), hurry);
        EXPECT_EQ(v.GetValue("door"), door);
        EXPECT_FALSE(game.GetTaskList().IsLinked(&game.GetScene())) << "the story ended";
        CKidoku& flags = game.GetKidoku();
        const int file = flags.FindFile("choice.txt");
        EXPECT_GE(file, 0);
        return file >= 0 ? flags.File(file).choiceFlags : std::vector<uint8_t>{};
    };

    // Left, then nothing until the three seconds are over, then the red door.
    EXPECT_EQ(play({{0, -1}, 0}, 1, 3, 1), (std::vector<uint8_t>{1, 0, 0, 0}));
    // Right, then "run" in time, then the blue door: the read flags of both plays.
    EXPECT_EQ(play({{1, 0}, 2}, 2, 1, 3), (std::vector<uint8_t>{1, 1, 1, 0}));
    EXPECT_FALSE(fs::exists(folder.game() / "GameErrorLog.txt"));
}

}  // namespace
