#include "game/game_app.h"

#include "engine/draw.h"
#include "game/key_assign.h"
#include "game/option_block.h"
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
    switch (msg) {
        case platform::WM_ACTIVATEAPP:
            if (wParam == 0)
                LeaveFullScreen();
            return 0;
        case platform::WM_KEYDOWN:
        case platform::WM_KEYUP: {
            // A key the table gives no function is no input at all: not even a demo ends on
            // it, so a key held for something else (Shift, Ctrl of the desktop's shortcuts)
            // does not cut the demo short.
            const int slot = CKeyAssign::SlotOfKey(wParam);
            if (slot >= 0 && keyAssign_->GetCode(slot) != CKeyAssign::kNone)
                OnInput(slot, msg == platform::WM_KEYDOWN ? 1 : 0);
            return 0;
        }
        case platform::WM_SYSCOMMAND:
            // The close box only asks; the window stays until the player confirms. The screen
            // saver does not start while the game runs.
            if ((wParam & 0xFFF0) == platform::SC_CLOSE) {
                OnQuitRequest();
                return 1;
            }
            return (wParam & 0xFFF0) == platform::SC_SCREENSAVE ? 1 : 0;
        case platform::WM_ERASEBKGND:
            return 1;
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONUP:
            FlushInput();
            OnInput(CKeyAssign::kSlotLeftButton, msg == platform::WM_LBUTTONDOWN ? 1 : 0);
            return 0;
        case platform::WM_RBUTTONDOWN:
        case platform::WM_RBUTTONUP:
            FlushInput();
            OnInput(CKeyAssign::kSlotRightButton, msg == platform::WM_RBUTTONDOWN ? 1 : 0);
            return 0;
        case platform::WM_MBUTTONDOWN:
        case platform::WM_MBUTTONUP:
            OnInput(CKeyAssign::kSlotDelete, msg == platform::WM_MBUTTONDOWN ? 1 : 0);
            return 0;
        case platform::WM_MOUSEWHEEL:
            if (SceneOptions().wheel != 1 || !IsSceneLinked())
                return 0;
            // A notch is a release only, so it acts once. Toward the player it would advance,
            // which during a choice picks the row under the pointer unasked.
            if (platform::WheelDelta(wParam) > 0)
                OnInput(CKeyAssign::kSlotWheelAway, 0);
            else if (!IsChoiceWaiting())
                OnInput(CKeyAssign::kSlotEnter, 0);
            return 1;
        default:
            return CQLMApp::WndProc(hwnd, msg, wParam, lParam);
    }
}

int CGameApp::OnInput(int slot, int pressed) {
    return DoCommand(keyAssign_->GetCode(slot), pressed);
}

void CGameApp::LeaveFullScreen() {
    if (GetDraw().IsFullScreen())
        GetDraw().SetDisplayMode(0);
    SceneOptions().windowed = 1;
}

void CGameApp::FlushInput() {
    platform::Active().GetWindow().RemoveWaiting({platform::WM_KEYDOWN});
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
