#pragma once
// The sound device: only what the application's start-up calls today. The full sound manager
// replaces this header.

#include "engine/wnd_receiver.h"

class CQLMWindow;

class CSoundManager : public CWndReceiver {
public:
    CSoundManager() { SetReceiverName("CSoundManager"); }
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        return 0;
    }
    // Opens the sound device for `window`; 0 on success.
    int Init(CQLMWindow& window) { return 0; }
};
