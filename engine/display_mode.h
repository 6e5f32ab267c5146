#pragma once
// CDisplayMode: the game's window and screen sizes, and whether the game runs full screen.
// Full screen is the desktop's own mode with the picture scaled to fit, so the desktop size
// recorded here is only compared with the game's (a desktop exactly as wide as the game stays
// in full screen).

#include "engine/wnd_receiver.h"

class CQLMWindow;

class CDisplayMode : public CWndReceiver {
public:
    CDisplayMode();

    // Stores the window, the game size and the mode, and the desktop size as it is now.
    void Init(CQLMWindow& window, int gameWidth, int gameHeight, int fullScreen);
    int IsFullScreen() const { return fullScreen_; }
    // Gives the window a client area of the game size, centred on the desktop.
    void CenterWindow();
    // Handles no message of its own.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        return 0;
    }

protected:
    int desktopWidth_ = 0;
    int desktopHeight_ = 0;
    int gameWidth_ = 0;
    int gameHeight_ = 0;
    CQLMWindow* window_ = nullptr;
    int fullScreen_ = 0;
};
