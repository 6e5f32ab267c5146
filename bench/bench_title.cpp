// The start of the game as the player waits for it: from constructing the game application on
// the built demo folder to the first presented frame of the intro (the title starts on its logo
// movie, as every start does), on the headless backend. The goal is under 300 ms; measured:
// 146 to 203 ms (RelWithDebInfo, the shared build machine under load). The resident memory
// once the menu shows is reported as a counter of one more start run to the menu: about
// 133 MiB for the whole benchmark process.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/direct_draw_manager.h"
#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "platform/headless/headless_backend.h"
#include "screens/title.h"
#include "tests/game/game_folder.h"
#include "tests/support/build_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Resident memory of this process in MiB, from the kernel's status of it.
double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

class StartingGame : public CGameApp {
public:
    StartingGame(platform::headless::HeadlessBackend& backend, bool runToMenu)
        : backend_(backend), runToMenu_(runToMenu) {}
    int Main() override {
        if (!StartGame())
            return 0;
        while (backend_.presenter().ShowCount() == 0 && GetFrameCount() < 1000)
            StepFrame();
        shown = Clock::now();
        if (runToMenu_) {
            CTitle& title = GetTitleScreen();
            while (!(title.m_state == CTitle::kMenuState && GetTaskList().IsLinked(&title)) &&
                   GetFrameCount() < 5000)
                StepFrame();
            residentAtMenu = ResidentMiB();
        }
        return 0;
    }
    Clock::time_point shown;
    double residentAtMenu = 0;

private:
    platform::headless::HeadlessBackend& backend_;
    bool runToMenu_;
};

void BM_StartToFirstTitleFrame(benchmark::State& state) {
    platform::headless::InstallHeadless();
    game_testing::GameFolder folder;
    if (!folder.UseBuiltDemo()) {
        state.SkipWithError("the demo game is not built");
        return;
    }
    // The demo's own movie settings and logo movie, so that the intro opens its movie.
    const std::filesystem::path built = test_support::BinaryDir() / "demo";
    folder.movieIni.clear();
    std::filesystem::copy(built / "movie.ini", folder.game() / "movie.ini");
    std::filesystem::copy(built / "movie", folder.game() / "movie",
                          std::filesystem::copy_options::recursive);
    folder.Write();
    const auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(folder.game());
    for (auto _ : state) {
        auto& backend = platform::headless::InstallHeadless();
        const Clock::time_point start = Clock::now();
        Clock::time_point shown;
        {
            StartingGame game(backend, false);
            RunGame(game);
            shown = game.shown;
        }
        GetDirectDrawManager().Init(0, 1);
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
    // One more start, run through the whole intro to the menu.
    {
        StartingGame game(platform::headless::InstallHeadless(), true);
        RunGame(game);
        state.counters["rss_at_menu_MiB"] = game.residentAtMenu;
    }
    GetDirectDrawManager().Init(0, 1);
    std::filesystem::current_path(oldDir);
}
BENCHMARK(BM_StartToFirstTitleFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
