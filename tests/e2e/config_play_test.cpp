// The demo game's settings screen over a play, as a player reaches it: the button bar's settings
// button opens it, a click on the third box of the message speed sets it, the right button closes
// it, and after the player quits "sys\option.dat" holds the new speed. The same play runs on the
// headless backend and on the real SDL backend in a virtual X display, clicked with xdotool.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/byte_io.h"
#include "engine/draw.h"
#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/variable_list.h"
#include "platform/backend.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "platform/sdl/sdl_backend.h"
#include "scene/game_main.h"
#include "screens/config.h"
#include "screens/yes_no_dialog.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"
#include "tests/game/memory_pictures.h"
#include "tests/platform/temp_folder.h"
#include "tests/screens/dialog_answer.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildVariable = "VELMORA_CONFIG_TEST_UNDER_X";
constexpr const char* kFolderVariable = "VELMORA_CONFIG_TEST_GAME";

// The demo bar's settings button (column 5 of the bar at (606 + 34 k, 8), 32 x 32) and the third
// box of the message speed row.
constexpr int kSettingsButtonX = 606 + 5 * 34 + 16;
constexpr int kSettingsButtonY = 8 + 16;
constexpr int kThirdSpeedBoxX = 214 + 2 * 29 + 12;
constexpr int kSpeedBoxY = 401 + 12;

// How the play is clicked.
class Pointer {
public:
    virtual ~Pointer() = default;
    virtual void Click(int x, int y) = 0;
    virtual void RightClick(int x, int y) = 0;
};

class HeadlessPointer : public Pointer {
public:
    explicit HeadlessPointer(platform::headless::HeadlessBackend& backend) : backend_(backend) {}
    void Click(int x, int y) override {
        Press(x, y, platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP);
    }
    void RightClick(int x, int y) override {
        Press(x, y, platform::WM_RBUTTONDOWN, platform::WM_RBUTTONUP);
    }

private:
    void Press(int x, int y, uint32_t down, uint32_t up) {
        auto& window = backend_.window();
        window.PushMouseMove(x, y);
        window.PushMouseButton(down, x, y);
        window.PushMouseButton(up, x, y);
    }
    platform::headless::HeadlessBackend& backend_;
};

// Real X pointer events into the game's window, whatever its place on the display.
class XPointer : public Pointer {
public:
    void Click(int x, int y) override { Run(x, y, 1); }
    void RightClick(int x, int y) override { Run(x, y, 3); }

private:
    static void Run(int x, int y, int button) {
        const std::string command =
            "xdotool search --onlyvisible --name Glimvale mousemove --window %1 " +
            std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click " +
            std::to_string(button);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
};

// What the play saw, for the test to check after the program ended.
struct ConfigRun {
    bool playStarted = false;
    bool settingsOpened = false;
    bool sceneStopped = false;
    game_testing::Rgb8 filledBox;
    game_testing::Rgb8 emptyBox;
    int speed = -1;
    bool backToScene = false;
    bool quitAsked = false;
};

// The demo played from its start to the settings and out of the program.
class ConfigGame : public CGameApp {
public:
    ConfigGame(Pointer& pointer, ConfigRun& run) : pointer_(pointer), run_(run) {}

    int Main() override {
        if (!StartGame())
            return 0;
        if (Play())
            Quit();
        EndGame();
        return 0;
    }

private:
    // Runs frames until `done` holds, for at most `seconds` of real time (the X server's events
    // come when they come) and 600 frames; false when it did not or the game ended.
    bool RunUntil(const std::function<bool()>& done, int seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (int frame = 0; !done(); ++frame) {
            if (frame > 600 && std::chrono::steady_clock::now() > until)
                return false;
            if (!StepFrame())
                return false;
        }
        return true;
    }
    bool SceneRunning() { return GetTaskList().IsLinked(&GetScene()); }

    bool Play() {
        run_.playStarted = e2e::StartPlayAfterFade(*this, "bar.txt") &&
                           RunUntil([&] { return GetVariables().GetValue("bar_line") >= 1; });
        if (!run_.playStarted)
            return false;
        CConfig& config = GetConfig();
        pointer_.Click(kSettingsButtonX, kSettingsButtonY);
        run_.settingsOpened =
            RunUntil([&] { return config.IsOpen() && config.m_state == CConfig::kRunning; });
        if (!run_.settingsOpened)
            return false;
        run_.sceneStopped = !SceneRunning();
        // The demo's boxes: message speed 8 fills the first and leaves the last empty.
        StepFrame();
        CDirectDrawSurface& back = *GetDraw().GetSecondarySurface();
        run_.filledBox = game_testing::PixelOf(back, 214 + 12, kSpeedBoxY);
        run_.emptyBox = game_testing::PixelOf(back, 214 + 9 * 29 + 12, kSpeedBoxY);

        pointer_.Click(kThirdSpeedBoxX, kSpeedBoxY);
        RunUntil([&] { return GetScene().GetOptions().messageSpeed == 3; });
        run_.speed = GetScene().GetOptions().messageSpeed;
        pointer_.RightClick(kThirdSpeedBoxX, kSpeedBoxY);
        run_.backToScene = RunUntil([&] { return SceneRunning() && !config.IsOpen(); });
        return run_.backToScene;
    }

    // The player's quit: the question, answered yes with a click on its button.
    void Quit() {
        RequestQuit(1);
        run_.quitAsked = screens_testing::RunUntilTheDialogAnswers(*this, 300);
        if (!run_.quitAsked)
            return;
        const YesNoLayout& layout = GetYesNo().m_layout;
        const YesNoPart& panel = layout.parts[YesNoLayout::kPanel];
        const YesNoPart& yes = layout.parts[YesNoLayout::kYes];
        pointer_.Click(panel.dx + yes.dx + yes.w / 2, panel.dy + yes.dy + yes.h / 2);
        RunUntil([] { return false; });
    }

    Pointer& pointer_;
    ConfigRun& run_;
};

OptionBlock StoredOptions(const fs::path& file) {
    const std::string text = platform::testing::ReadText(file);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    ByteReader in(bytes);
    int32_t ints = 0, strings = 0;
    OptionBlock options;
    options.messageSpeed = -1;
    if (in.ReadI32(ints) && in.ReadI32(strings) &&
        in.Skip(static_cast<size_t>(ints) * 48 + static_cast<size_t>(strings) * 292))
        options.Read(in);
    return options;
}

void ExpectTheSpeedWasKept(const ConfigRun& run, const fs::path& game) {
    EXPECT_TRUE(run.playStarted) << "the bar script did not reach its first line";
    EXPECT_TRUE(run.settingsOpened) << "the bar's settings button did not open the settings";
    EXPECT_TRUE(run.sceneStopped) << "the scene waits while the settings run";
    EXPECT_GT(run.filledBox.r, 190) << run.filledBox;
    EXPECT_LT(run.emptyBox.r, 60) << run.emptyBox;
    EXPECT_EQ(run.speed, 3);
    EXPECT_TRUE(run.backToScene) << "the right button did not close the settings";
    EXPECT_TRUE(run.quitAsked);
    EXPECT_EQ(StoredOptions(game / "sys" / "option.dat").messageSpeed, 3);
    EXPECT_FALSE(fs::exists(game / "GameErrorLog.txt"))
        << platform::testing::ReadText(game / "GameErrorLog.txt");
}

TEST(ConfigPlayTest, TheBarOpensTheSettingsAndTheNewSpeedOutlivesTheProgram) {
    auto& backend = platform::headless::InstallHeadless();
    game_testing::GameFolder folder;
    if (!folder.UseBuiltDemo())
        GTEST_SKIP() << "the demo target was not built";
    folder.Write();
    const fs::path oldDir = fs::current_path();
    fs::current_path(folder.game());
    HeadlessPointer pointer(backend);
    ConfigRun run;
    ConfigGame game(pointer, run);
    RunGame(game);
    fs::current_path(oldDir);
    ExpectTheSpeedWasKept(run, folder.game());
}

// Inside the virtual display: the real program's backend, clicked through the X server.
TEST(ConfigUnderX, TheNewSpeedOutlivesTheProgram) {
    const char* game = ::getenv(kFolderVariable);
    if (!::getenv(kChildVariable) || !game)
        GTEST_SKIP() << "runs inside the virtual X display (ConfigUnderXvfb)";
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::Install(platform::sdl::CreateBackend());
    const fs::path oldDir = fs::current_path();
    fs::current_path(game);
    XPointer pointer;
    ConfigRun run;
    {
        ConfigGame program(pointer, run);
        RunGame(program);
    }
    fs::current_path(oldDir);
    platform::Install(nullptr);
    ExpectTheSpeedWasKept(run, game);
}

TEST(ConfigUnderXvfb, TheSettingsOpenedFromThePlayWriteTheNewSpeed) {
    if (::getenv(kChildVariable))
        GTEST_SKIP() << "already inside";
    if (test_support::FindInPath("xvfb-run").empty() || test_support::FindInPath("xdotool").empty())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    game_testing::GameFolder folder;
    if (!folder.UseBuiltDemo())
        GTEST_SKIP() << "the demo target was not built";
    folder.Write();
    // The GL driver the renderer loads leaves allocations behind when it is unloaded at exit.
    const test_support::XvfbRun run = test_support::RunSelfUnderXvfb(
        "ConfigUnderX.*", {std::string(kChildVariable) + "=1",
                           std::string(kFolderVariable) + "=" + folder.game().string(),
                           "LSAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(run.started) << "the virtual display did not start";
    EXPECT_EQ(run.exitCode, 0) << "the play under X failed (output above)";
    EXPECT_EQ(StoredOptions(folder.game() / "sys" / "option.dat").messageSpeed, 3);
}

}  // namespace
