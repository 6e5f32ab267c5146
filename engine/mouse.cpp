/*
 * Follows the mouse through window messages: once Attach has put the object among the window's
 * receivers, WndProc updates the position that GetPos returns.
 */
#include "engine/mouse.h"

#include "engine/qlm_app.h"
#include "platform/messages.h"
#include "platform/window.h"

CMouse::CMouse() {
    SetReceiverName("CMouse");
}

int CMouse::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
        case platform::WM_MOUSEMOVE:
            // Signed: a drag held outside the window, left of or above it, is negative.
            x_ = platform::LParamX(lParam);
            y_ = platform::LParamY(lParam);
            // In the wide layout x is counted from the offset: a move at 100 with an offset of 80
            // gives 20, and one at 50 gives -30.
            if (g_pApp && g_pApp->GetDraw().IsWideActive())
                x_ -= g_pApp->GetDraw().GetWideOffsetX();
            break;
        case platform::WM_LBUTTONDOWN:
        case platform::WM_RBUTTONDOWN:
            if (hwnd)
                hwnd->SetMouseCapture(true);
            break;
        case platform::WM_LBUTTONUP:
        case platform::WM_RBUTTONUP:
            if (hwnd)
                hwnd->SetMouseCapture(false);
            break;
        default:
            break;
    }
    return 0;
}

void CMouse::Attach() {
    if (g_pApp)
        g_pApp->GetWindow().GetReceiverList().Add(this, 1);
}
