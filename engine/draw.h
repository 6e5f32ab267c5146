#pragma once
// The display: only what the application's start-up calls today. The full display (back
// surface, presenting, frame pacing, display modes) replaces this header.

#include "engine/wide_layout.h"

class CQLMWindow;
class CWndReceiver;

class CDraw {
public:
    // Brings the display up on `window`; always succeeds.
    int Init(CQLMWindow& window, int width, int height, int fullScreen, unsigned caps, int gdiOnly,
             int wide) {
        return 1;
    }
    // The back surface, a receiver of its own; none yet.
    CWndReceiver* GetSecondarySurface() { return nullptr; }

    void SetWideLayout(int pictureWidth, int wideWidth, int wideHeight) {
        wide_.Set(pictureWidth, wideWidth, wideHeight);
    }
    WideLayout& GetWideLayout() { return wide_; }
    int IsWideActive() const { return wide_.active; }
    int GetWideOffsetX() const { return wide_.offsetX; }

private:
    WideLayout wide_;
};
