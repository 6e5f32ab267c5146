#pragma once
// The one top-level window and its message queue.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

struct Message {
    uint32_t msg = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Input arrives as messages in the window's queue. Mouse coordinates are in the logical picture
// (the presenter maps window pixels back), keys are virtual-key numbers, each press is a plain
// button-down (never a double click), the close box posts WM_SYSCOMMAND with SC_CLOSE and does
// not close the window, focus changes post WM_ACTIVATEAPP (wParam 1 active, 0 inactive), and
// exposure posts WM_PAINT. A paint replaces a waiting paint, and a mouse move the waiting move
// unless another message (a paint aside) came after it.
class Window {
public:
    virtual ~Window() = default;

    // Creates the window hidden, with the given title (CP932 bytes) and client size.
    virtual bool Create(const std::string& titleCp932, int clientWidth, int clientHeight) = 0;
    virtual void Destroy() = 0;
    virtual bool IsCreated() const = 0;

    virtual void SetTitle(const std::string& titleCp932) = 0;
    virtual std::string GetTitle() const = 0;  // CP932
    virtual void SetClientSize(int width, int height) = 0;
    virtual void GetClientSize(int* width, int* height) const = 0;
    virtual void Center() = 0;
    // The window's icon: `width` x `height` pixels of 4 bytes (blue, green, red, alpha), rows
    // top down. Kept for a window made later; an empty picture removes it.
    virtual void SetIcon(int width, int height, const std::vector<uint8_t>& bgra) = 0;
    virtual void Show(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    // Shrinks the window to the task bar; the player brings it back.
    virtual void Minimize() = 0;
    // Keeps mouse messages coming while a button is held outside the window.
    virtual void SetMouseCapture(bool captured) = 0;

    // The queue. Peek copies the oldest message without removing it and answers false when
    // none waits; Get removes the oldest, waiting for one when the queue is empty, and answers
    // false when the message it took is WM_QUIT (wParam holds the exit code).
    virtual bool Peek(Message* out) = 0;
    virtual bool Get(Message* out) = 0;
    virtual void Post(const Message& message) = 0;
    virtual void PostQuit(int exitCode) = 0;
    // Drops waiting messages whose number is one of `kinds`.
    virtual void RemoveWaiting(std::initializer_list<uint32_t> kinds) = 0;
};

}  // namespace platform
