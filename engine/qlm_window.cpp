/*
 * Ties the platform window to the engine object that answers for it and routes its messages.
 * StaticWndProc looks up the object by handle and passes the message to its receiver list; what
 * nobody there handles comes back to DefaultWindowProc, which turns a close request into the
 * destruction of the window. Create makes the handle known and both ways of destruction take it
 * away, so later messages for it find no object.
 */
#include "engine/qlm_window.h"

#include <utility>
#include <vector>

#include "engine/qlm_app.h"
#include "platform/backend.h"
#include "platform/messages.h"

namespace {

// Which window object answers for which window: set once the window exists, removed before it
// goes, so that late messages of a dead window reach only the default handling.
std::vector<std::pair<WindowHandle, CQLMWindow*>>& WindowObjects() {
    static std::vector<std::pair<WindowHandle, CQLMWindow*>> objects;
    return objects;
}

void Attach(WindowHandle hwnd, CQLMWindow* window) {
    WindowObjects().emplace_back(hwnd, window);
}

void Detach(WindowHandle hwnd) {
    auto& objects = WindowObjects();
    std::erase_if(objects, [&](const auto& entry) { return entry.first == hwnd; });
}

}  // namespace

CQLMWindow::CQLMWindow() {
    SetReceiverName("CQLMWindow");
}

CQLMWindow::~CQLMWindow() {
    Destroy();
}

CQLMWindow* CQLMWindow::FromHandle(WindowHandle hwnd) {
    if (!hwnd)
        return nullptr;
    for (const auto& [handle, window] : WindowObjects()) {
        if (handle == hwnd)
            return window;
    }
    return nullptr;
}

int CQLMWindow::Create() {
    platform::Window& window = platform::Active().GetWindow();
    if (!window.Create(CQLMApp::GetTitle(), 400, 400))
        return 0;
    const AppIcon& icon = CQLMApp::GetIcon();
    window.SetIcon(icon.width, icon.height, icon.bgra);
    hwnd_ = &window;
    // Adding a receiver that is already listed changes nothing, so Create may run again after
    // Destroy.
    receivers_.Add(this, 1);
    Attach(hwnd_, this);
    return 1;
}

void CQLMWindow::Destroy() {
    if (!hwnd_)
        return;
    Detach(hwnd_);
    hwnd_->Destroy();
    hwnd_ = nullptr;
}

void CQLMWindow::DestroyAnnounced() {
    if (!hwnd_)
        return;
    WindowHandle hwnd = hwnd_;
    // The receivers are told while the handle is still registered, since StaticWndProc could not
    // find them otherwise.
    StaticWndProc(hwnd, platform::WM_DESTROY, 0, 0);
    Detach(hwnd);
    hwnd->Destroy();
    hwnd_ = nullptr;
}

void CQLMWindow::Show(bool visible) {
    if (hwnd_)
        hwnd_->Show(visible);
}

void CQLMWindow::Center() {
    if (hwnd_)
        hwnd_->Center();
}

void CQLMWindow::SetClientSize(int width, int height) {
    if (hwnd_)
        hwnd_->SetClientSize(width, height);
}

int CQLMWindow::StaticWndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    CQLMWindow* window = FromHandle(hwnd);
    if (!window)
        return DefaultWindowProc(hwnd, msg, wParam, lParam);
    if (msg == window->ignoredMessage_)
        return 0;
    int result = window->receivers_.Dispatch(hwnd, msg, wParam, lParam);
    if (msg == platform::WM_DESTROY)
        Detach(hwnd);
    return result;
}

int DefaultWindowProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // The low four bits of a system command are not part of its number: with SC_CLOSE at 0xF060,
    // as in Windows, 0xF063 counts as a close too. Sending WM_CLOSE through StaticWndProc lets a
    // receiver answer it before the default destroys the window.
    if (msg == platform::WM_SYSCOMMAND && (wParam & 0xFFF0) == platform::SC_CLOSE) {
        return CQLMWindow::StaticWndProc(hwnd, platform::WM_CLOSE, 0, 0);
    }
    if (msg == platform::WM_CLOSE) {
        if (CQLMWindow* window = CQLMWindow::FromHandle(hwnd))
            window->DestroyAnnounced();
        return 0;
    }
    return 0;
}
