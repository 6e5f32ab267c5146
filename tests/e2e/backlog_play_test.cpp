// The demo's backlog script on the headless backend from the built demo folder: the voiced
// lines read go into the backlog, the backlog screen shows them over the scene with the demo's
// own pictures, and a line's voice button plays its voices again.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "presentation/transitions.h"
#include "scene/game_main.h"
#include "screens/backlog.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"

namespace {

using platform::headless::HeadlessBackend;

// Main plays and looks while the game runs, and the test checks the fields afterwards, so no check
// runs inside the game loop.
class BacklogPlay : public CGameApp {
public:
    explicit BacklogPlay(HeadlessBackend& backend) : backend_(backend) {}

    int Main() override {
        if (!StartGame())
            return 0;
        if (e2e::StartPlayAfterFade(*this, "backlog.txt") && ReadUpTo(5))
            Look();
        // This runs after a failed start of the play or a failed read too; the fields then keep
        // their starting values.
        EndGame();
        return 0;
    }

    // A play that stops early leaves this or opened false, and the test's two ASSERTs end it
    // before the later values are compared.
    bool reached = false;
    bool opened = false;
    int count = 0;
    int voicedX[3] = {};
    int bothVoicesPlaying = 0;
    uint32_t voiceButtonRgb = 0;
    uint32_t railRgb = 0;
    bool sceneBack = false;

private:
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            StepFrame();
    }
    void Push(uint32_t msg, int x, int y) {
        backend_.window().PushMouseButton(msg, x, y);
        Frames(1);
    }
    // Advances through the lines until the script has reached line `line`.
    bool ReadUpTo(int line) {
        // Each round is ten frames, so at most 120 advances are requested. The variable is checked
        // before each request, so no further advance is asked for once the line is reached.
        for (int frame = 0; frame < 1200; frame += 10) {
            if (GetVariables().GetValue("backlog_line") >= line)
                return reached = true;
            GetScene().RequestAdvance(0);
            Frames(10);
        }
        return false;
    }
    void Look() {
        CHistory& history = GetHistory();
        if (!GetScene().Play().OpenBacklog())
            return;
        // Waits at most 60 frames for the screen to be running and the cross-fade to be over, so
        // that input and pixels below meet the settled screen.
        for (int frame = 0;
             frame < 60 && (history.m_state != CHistory::kRunning || GetUpdateCross().IsRunning());
             ++frame)
            StepFrame();
        opened = history.IsOpen();
        count = history.m_count;
        // Each key press gets its own frame. The button positions are read only after all three.
        for (int n = 0; n < 3; ++n) {
            backend_.window().PushKey(platform::VK_PRIOR, true);
            Frames(1);
        }
        for (int n = 0; n < 3; ++n)
            voicedX[n] = history.m_entries[static_cast<size_t>(n)].voiceX;
        // A copy, so the clicks and the pixel read below use the same position whatever later
        // frames do to the entry. With voiceX 66 they fall at x 78.
        const BacklogLine both = history.m_entries[2];
        backend_.window().PushMouseMove(both.voiceX + 12, both.voiceY + 12);
        Frames(1);
        Push(platform::WM_LBUTTONDOWN, both.voiceX + 12, both.voiceY + 12);
        Push(platform::WM_LBUTTONUP, both.voiceX + 12, both.voiceY + 12);
        bothVoicesPlaying = GetScene().IsSystemSoundPlaying(4) + GetScene().IsSystemSoundPlaying(5);
        // Takes the pointer off the button before its colour is sampled, with two frames to
        // redraw.
        backend_.window().PushMouseMove(500, 300);
        Frames(2);
        voiceButtonRgb = backend_.presenter().LastFrame().Rgb(both.voiceX + 12, both.voiceY + 12);
        railRgb = backend_.presenter().LastFrame().Rgb(958, 400);
        Push(platform::WM_RBUTTONDOWN, 500, 300);
        Push(platform::WM_RBUTTONUP, 500, 300);
        for (int frame = 0; frame < 60 && !sceneBack; ++frame) {
            StepFrame();
            sceneBack = GetTaskList().IsLinked(&GetScene());
        }
    }

    HeadlessBackend& backend_;
};

TEST(BacklogPlay, TheDemosVoicedLinesAreShownAndHeardAgain) {
    auto& backend = platform::headless::InstallHeadless();
    game_testing::GameFolder folder;
    if (!folder.UseBuiltDemo())
        GTEST_SKIP() << "the demo game was not built";
    folder.Write();
    BacklogPlay game(backend);
    const auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(folder.game());
    RunGame(game);
    // Restored before the checks, because a failing ASSERT leaves the test at once.
    std::filesystem::current_path(oldDir);

    ASSERT_TRUE(game.reached);
    ASSERT_TRUE(game.opened);
    EXPECT_EQ(game.count, 4) << "the four lines read before the current one";
    EXPECT_EQ(game.voicedX[0], 66);
    EXPECT_EQ(game.voicedX[1], 66);
    EXPECT_EQ(game.voicedX[2], 66);
    EXPECT_EQ(game.bothVoicesPlaying, 2) << "both voices of the line at once";
    // The button sheet's blue voice button and the background's dark rail beside the track.
    EXPECT_GT(game.voiceButtonRgb & 0xFF, 150u);
    // Red and green are summed: 0x102030 would give 16 + 32 = 48 and pass.
    EXPECT_LT((game.railRgb >> 16 & 0xFF) + (game.railRgb >> 8 & 0xFF), 80u);
    EXPECT_TRUE(game.sceneBack);
}

}  // namespace
