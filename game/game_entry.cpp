/*
 * Creates the application, applies the two start checks and passes control to the engine, with
 * Setup before Run.
 */
#include "game/game_entry.h"

#include "game/game_app.h"

namespace {

constexpr int kIconId = 103;
constexpr int kTitleText = 1;
constexpr int kClassNameText = 2;
constexpr int kWideWidth = 1280;
constexpr int kWideHeight = 768;

}  // namespace

int RunGame(CGameApp& app) {
    // The install information is not read when the instance check has already refused.
    if (app.CheckSingleInstance() == 1 && app.ReadInstallInfo(1) == 1) {
        CQLMApp::Setup(kIconId, kTitleText, kClassNameText);
        app.Run(CGameApp::kScreenWidth, CGameApp::kScreenHeight, CQLMApp::kCapsSystemMemory, 0, 1,
                kWideWidth, kWideHeight);
    }
    return 0;
}

int GameEntry() {
    CGameApp app;
    return RunGame(app);
}
