#pragma once
// The engine's one top-level window. It is itself the first of its receivers, so that the
// list is never empty once the window exists, and it handles no message of its own.

#include <cstdint>

#include "engine/receiver_list.h"
#include "engine/wnd_receiver.h"

class CQLMWindow : public CWndReceiver {
public:
    CQLMWindow();
    ~CQLMWindow() override;

    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        return 0;
    }

    // Creates the window, hidden, 400 x 400, titled with the application's title, and lists
    // the window object as its first receiver. Answers 1, or 0 when the window cannot be made.
    int Create();
    // Takes the window down without telling the receivers: it stops answering to the window
    // procedure first. Does nothing when there is no window.
    void Destroy();
    void Show(bool visible);
    void Center();
    void SetClientSize(int width, int height);

    CReceiverList& GetReceiverList() { return receivers_; }
    // The message number the window procedure answers with 0 without dispatching (initially 0,
    // the null message).
    void SetIgnoredMessage(uint32_t msg) { ignoredMessage_ = msg; }
    // Null until Create succeeds and again once the window is gone.
    WindowHandle GetHandle() const { return hwnd_; }

    // The window procedure: the message loop hands every message of the window to it.
    static int StaticWndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // The window object that answers for `hwnd`, or null.
    static CQLMWindow* FromHandle(WindowHandle hwnd);

private:
    friend int DefaultWindowProc(WindowHandle, uint32_t, uintptr_t, intptr_t);

    // The default end of a close request: the receivers see WM_DESTROY, then the window goes.
    void DestroyAnnounced();

    uint32_t ignoredMessage_ = 0;
    CReceiverList receivers_;
    WindowHandle hwnd_ = nullptr;
};

// What happens to a message no receiver handled. Closing is the one thing done by default: the
// system-menu close (SC_CLOSE) becomes WM_CLOSE, and an unhandled WM_CLOSE destroys the window
// after the receivers have seen WM_DESTROY, on which the application asks to quit. A receiver
// that answers SC_CLOSE or WM_CLOSE itself keeps the window open. Everything else answers 0.
int DefaultWindowProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
