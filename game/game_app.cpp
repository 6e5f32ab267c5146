#include "game/game_app.h"

#include "engine/draw.h"
#include "platform/backend.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/settings_store.h"
#include "velmora_game/game_texts.h"

CGameApp* g_pGameApp = nullptr;

namespace {

// The launcher (a program of its own) and the game itself hold these while they run.
constexpr char kLauncherLock[] = "velmora_menu";
constexpr char kGameLock[] = "velmora_app";

void ShowBox(const char* text, const char* caption, unsigned type) {
    platform::Active().GetDialogs().MessageBox(text, caption, type);
}

}  // namespace

int CGameApp::CheckSingleInstance() {
    if (platform::InstanceLock::IsHeld(kLauncherLock)) {
        ShowBox(game_texts::kLauncherRunning, game_texts::kCaption, platform::MB_ICONERROR);
        return 0;
    }
    // Taking the lock is the test: two games starting at once cannot both get it.
    instanceLock_ = platform::InstanceLock::TryAcquire(kGameLock);
    if (!instanceLock_) {
        ShowBox(game_texts::kAlreadyRunning, game_texts::kCaption, platform::MB_ICONERROR);
        return 0;
    }
    return 1;
}

int CGameApp::ReadInstallInfo(int showBox) {
    if (install_.Read(platform::SettingsStore::FromEnvironment()))
        return 1;
    if (showBox)
        ShowBox(game_texts::kNotInstalled, game_texts::kCaption, platform::MB_ICONERROR);
    return 0;
}

int CGameApp::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // The close box only asks; the window stays until the player confirms.
    if (msg == platform::WM_SYSCOMMAND && (wParam & 0xFFF0) == platform::SC_CLOSE) {
        OnQuitRequest();
        return 1;
    }
    return CQLMApp::WndProc(hwnd, msg, wParam, lParam);
}

int CGameApp::Main() {
    if (!StartGame())
        return 0;
    while (StepFrame()) {
    }
    EndGame();
    return 0;
}

void CGameApp::SetDisplayMode(int fullScreen, int kind) {
    CDraw& draw = GetDraw();
    // The settings screen asks again on every click; a switch to the mode that shows already
    // would rebuild the screen for nothing.
    const bool wide = fullScreen && kind == 1;
    if ((fullScreen != 0) == (draw.IsFullScreen() != 0) &&
        (!fullScreen || wide == (draw.IsWideActive() != 0)))
        return;
    if (fullScreen) {
        if (kind == 1) {
            draw.SetDisplayModeWide(1);
        } else {
            draw.SetDisplayMode(1);
        }
    } else if (draw.IsFullScreen()) {
        draw.SetDisplayMode(0);
    }
}

void CGameApp::ToggleFullScreen() {
    GetDraw().SetDisplayMode(GetDraw().IsFullScreen() ? 0 : 1);
}
