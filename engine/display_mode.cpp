/*
 * Records the window, game size, mode and desktop size at Init, for later mode switches to read;
 * before Init, centring does nothing.
 */
#include "engine/display_mode.h"

#include "engine/qlm_window.h"
#include "platform/backend.h"

CDisplayMode::CDisplayMode() {
    SetReceiverName("CDisplayMode");
}

void CDisplayMode::Init(CQLMWindow& window, int gameWidth, int gameHeight, int fullScreen) {
    window_ = &window;
    gameWidth_ = gameWidth;
    gameHeight_ = gameHeight;
    fullScreen_ = fullScreen;
    platform::Active().GetPresenter().GetDesktopSize(&desktopWidth_, &desktopHeight_);
}

void CDisplayMode::CenterWindow() {
    if (!window_)
        return;
    // Sized first, since centring depends on it.
    window_->SetClientSize(gameWidth_, gameHeight_);
    window_->Center();
}
