#pragma once
// A small installed game for the extras screens' tests: the application run on the headless
// backend with the test's archives, frames stepped until a screen runs, clicks at a place, and
// grid layouts of the form the gallery and the replay read.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "screens/screen_base.h"
#include "screens/title.h"
#include "tests/game/game_folder.h"
#include "tests/game/memory_pictures.h"

namespace extras_testing {

using game_testing::Bytes;
using game_testing::Sjis;
using game_testing::ToBytes;

class ExtrasGame : public CGameApp {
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
    std::function<void()> body;
    std::vector<int> titleStarts;
};

// The rectangle of cell `cell` (0 to 24) in GridLayout.
constexpr int kCellW = 128;
constexpr int kCellH = 96;
inline int CellX(int cell) {
    return 100 + (cell % 5) * 140;
}
inline int CellY(int cell) {
    return 150 + (cell / 5) * 110;
}

// A gallery or replay layout: previous, next and close buttons at the top, 25 cells of 128 x 96
// in five rows, the lock tile's source at (300, 100) of the chip sheet.
inline std::string GridLayout() {
    std::string text = "29,grid\nname,sheet,x,y,w,h,nx,ny,hx,hy,px,py,dx,dy\n";
    text += "prev,0,20,20,60,40,0,60,0,100,0,140,0,180\n";
    text += "next,0,100,20,60,40,60,60,60,100,60,140,60,180\n";
    text += "close,0,900,20,60,40,120,60,120,100,120,140,120,180\n";
    for (int cell = 0; cell < 25; ++cell) {
        text += "cell," + std::string("0,") + std::to_string(CellX(cell)) + "," +
                std::to_string(CellY(cell)) + ",128,96\n";
    }
    text += "lock,0,0,0,128,96,300,100\n";
    return text;
}

class ExtrasTest : public testing::Test {
protected:
    ExtrasTest() {
        folder.archives["dat.arc"]["variable.csv"] = ToBytes(
            "kind,name,value,min,max\r\nINT,g_scene_mode,0,0,1\r\nINT,g_scene_page,0,0,9\r\n"
            "INT,g_scene_no,0,0,99\r\nINT,f_seen_a,0,0,9\r\nINT,f_seen_b,0,0,9\r\n");
        folder.archives["msg.arc"]["replay.txt"] = ToBytes(Sjis("[start]\r\n思い出。<KW>\r\n"));
    }

    // Runs `body` in the game started on the test's folder.
    void Run(const std::function<void(ExtrasGame&)>& body) {
        folder.Write();
        const auto oldDir = std::filesystem::current_path();
        std::filesystem::current_path(folder.game());
        ExtrasGame game;
        bool ran = false;
        game.body = [&] {
            ran = true;
            // The title hands the screen over as its buttons do: it leaves the run.
            game.GetTitleScreen().Leave();
            body(game);
        };
        RunGame(game);
        std::filesystem::current_path(oldDir);
        EXPECT_TRUE(ran);
    }

    // Frames until `task` runs (at most `limit`); false when it never did.
    static bool RunUntilLinked(ExtrasGame& game, const CTask& task, int limit = 60) {
        for (int frame = 0; frame < limit; ++frame) {
            if (game.GetTaskList().IsLinked(&task))
                return true;
            if (!game.StepFrame())
                return false;
        }
        return game.GetTaskList().IsLinked(&task);
    }
    // Frames until `done` holds (at most `limit`).
    static bool RunUntil(ExtrasGame& game, const std::function<bool()>& done, int limit = 60) {
        for (int frame = 0; frame < limit && !done(); ++frame) {
            if (!game.StepFrame())
                return false;
        }
        return done();
    }
    // Frames until `screen` runs in `state` and is not held by a fade.
    static bool RunUntilRunning(ExtrasGame& game, const CScreenBase& screen, int state,
                                int limit = 60) {
        return RunUntil(
            game, [&] { return screen.m_state == state && game.GetTaskList().IsLinked(&screen); },
            limit);
    }
    // The mouse moved to (x, y) and the left button pressed and released there, one frame each,
    // and one frame more to draw what the click did (a screen draws before it acts).
    void ClickAt(ExtrasGame& game, int x, int y) {
        backend.window().PushMouseMove(x, y);
        game.StepFrame();
        backend.window().PushMouseButton(platform::WM_LBUTTONDOWN, x, y);
        game.StepFrame();
        backend.window().PushMouseButton(platform::WM_LBUTTONUP, x, y);
        game.StepFrame();
        game.StepFrame();
    }
    void MoveTo(ExtrasGame& game, int x, int y) {
        backend.window().PushMouseMove(x, y);
        game.StepFrame();
    }
    static game_testing::Rgb8 BackPixel(ExtrasGame& game, int x, int y) {
        return game_testing::PixelOf(*game.GetDraw().GetSecondarySurface(), x, y);
    }

    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    game_testing::GameFolder folder;
};

}  // namespace extras_testing
