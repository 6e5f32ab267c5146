// The whole game on the headless backend plays the demo's image script from the built demo
// folder: the pictures, parts, eyes, animations, effects, zoom windows, weather and transitions
// it shows, checked in the frames the display presented at each pause of the script.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "scene/game_main.h"
#include "scene/scene_play.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"
#include "tests/platform/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::Frame;

struct Rgb {
    int r, g, b;
};

Rgb At(const Frame& frame, int x, int y) {
    const uint32_t c = frame.Rgb(x, y);
    return {static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
            static_cast<int>(c & 0xFF)};
}

testing::AssertionResult Near(const Rgb& c, const Rgb& expected, int tolerance = 4) {
    if (std::abs(c.r - expected.r) <= tolerance && std::abs(c.g - expected.g) <= tolerance &&
        std::abs(c.b - expected.b) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "(" << c.r << ", " << c.g << ", " << c.b << ") is not (" << expected.r << ", "
           << expected.g << ", " << expected.b << ")";
}

// Plays "images.txt" and keeps the first frame shown in each pause of the script (a stage
// counted by img_stage, while a timed wait holds the script).
class ImageGame : public CGameApp {
public:
    explicit ImageGame(platform::headless::HeadlessBackend& backend) : backend_(backend) {}

    int Main() override {
        if (!StartGame())
            return 0;
        GetScene().StartPlay("images.txt", {});
        CScenePlay& play = GetScene().Play();
        for (int frame = 0; frame < 4000; ++frame) {
            StepFrame();
            const int stage = GetVariables().GetValue("img_stage");
            if (stage > 0 && !stages.count(stage) && play.advance.HasTimedWait())
                stages[stage] = backend_.presenter().LastFrame();
            if (stage == 6 && !GetTaskList().IsLinked(&GetScene()) && stages.count(6))
                break;
        }
        cgSeen = GetScene().GetSystemData().IsCgSeen(2);
        EndGame();
        return 0;
    }

    std::map<int, Frame> stages;
    int cgSeen = 0;

private:
    platform::headless::HeadlessBackend& backend_;
};

TEST(ImagePlayTest, TheDemosImageScriptShowsEachOfItsScenes) {
    auto& backend = platform::headless::InstallHeadless();
    game_testing::GameFolder folder;
    if (!folder.UseBuiltDemo())
        GTEST_SKIP() << "the demo target was not built";
    folder.Write();

    ImageGame game(backend);
    e2e::RunIn(folder, game);

    for (int stage = 1; stage <= 6; ++stage)
        ASSERT_TRUE(game.stages.count(stage)) << "stage " << stage << " was not reached";

    // 1: the room at dusk (wall, window pane, floor) and Ai in red on the left.
    const Frame& room = game.stages[1];
    EXPECT_TRUE(Near(At(room, 512, 2), {40, 60, 120}));
    EXPECT_TRUE(Near(At(room, 150, 150), {250, 170, 120}));
    EXPECT_TRUE(Near(At(room, 600, 700), {120, 90, 60}));
    EXPECT_TRUE(Near(At(room, 256, 588), {200, 80, 100}));
    EXPECT_TRUE(Near(At(room, 768, 588), {120, 90, 60}));

    // 2: Ai moved in to x 180, Ren in blue on the right, faded in whole.
    const Frame& both = game.stages[2];
    EXPECT_TRUE(Near(At(both, 330, 588), {200, 80, 100}));
    EXPECT_TRUE(Near(At(both, 768, 588), {70, 110, 200}));
    EXPECT_TRUE(Near(At(both, 256 - 130, 700), {120, 90, 60}));

    // 3: Ai in grey; Ren inverted, then tinted toward orange by 96.
    const Frame& effects = game.stages[3];
    EXPECT_TRUE(Near(At(effects, 330, 588), {126, 126, 126}));
    EXPECT_TRUE(Near(At(effects, 768, 588), {211, 143, 34}));

    // 4: the zoom window at (700, 40) shows the window pane of the scene 1:1, the star turns
    // over the wall.
    const Frame& zoom = game.stages[4];
    EXPECT_TRUE(Near(At(zoom, 760, 100), {250, 170, 120}));
    EXPECT_TRUE(Near(At(zoom, 695, 100), At(zoom, 660, 100), 2)) << "left of the window";
    EXPECT_GT(At(zoom, 512, 92).r, 150) << "the star";

    // 5: the garden, an event picture, now seen.
    EXPECT_TRUE(Near(At(game.stages[5], 510, 450), {110, 80, 50}));
    EXPECT_EQ(game.cgSeen, 1);

    // 6: the sky and its sun.
    const Frame& sky = game.stages[6];
    EXPECT_TRUE(Near(At(sky, 512, 2), {90, 150, 230}));
    EXPECT_TRUE(Near(At(sky, 800, 150), {255, 240, 160}));

    EXPECT_FALSE(fs::exists(folder.game() / "GameErrorLog.txt"))
        << platform::testing::ReadText(folder.game() / "GameErrorLog.txt");
}

}  // namespace
