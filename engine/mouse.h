#pragma once
// The mouse position as the window messages give it, in coordinates of the picture.

#include <utility>

#include "engine/wnd_receiver.h"

class CMouse : public CWndReceiver {
public:
    CMouse();

    // Follows WM_MOUSEMOVE and holds the mouse captured while a button is down, so that the
    // button's release arrives even outside the window. Answers 0: every message goes on.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // Registers with the application window's receivers, kind 1.
    void Attach();
    // The last move's position; x without the wide layout's offset.
    std::pair<int, int> GetPos() const { return {x_, y_}; }

private:
    int x_ = 0;
    int y_ = 0;
};

// The one mouse of the process, an engine static object.
class CGlobalMouse : public CMouse {
public:
    ~CGlobalMouse() override = default;
};
