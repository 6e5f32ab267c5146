/*
 * Holds window state in plain fields and turns scripted input into Windows-style messages. The
 * Push helpers go through Post into the same queue that Peek and Get read, so input arrives in the
 * order a test pushed it.
 */
#include "platform/headless/headless_window.h"

#include "platform/messages.h"

namespace platform::headless {

bool HeadlessWindow::Create(const std::string& titleCp932, int clientWidth, int clientHeight) {
    // The failure is used up by one call and leaves title, size and state untouched.
    if (failNextCreate_) {
        failNextCreate_ = false;
        return false;
    }
    title_ = titleCp932;
    width_ = clientWidth;
    height_ = clientHeight;
    created_ = true;
    visible_ = false;
    return true;
}

void HeadlessWindow::GetClientSize(int* width, int* height) const {
    *width = width_;
    *height = height_;
}

bool HeadlessWindow::Get(Message* out) {
    if (!queue_.Take(out, 0))
        *out = Message{WM_QUIT, 0, 0};
    return out->msg != WM_QUIT;
}

void HeadlessWindow::PushKey(uint32_t virtualKey, bool down) {
    Post(Message{down ? WM_KEYDOWN : WM_KEYUP, virtualKey, 0});
}

void HeadlessWindow::PushMouseMove(int x, int y) {
    Post(Message{WM_MOUSEMOVE, 0, MakeLParam(x, y)});
}

void HeadlessWindow::PushMouseButton(uint32_t msg, int x, int y) {
    // Only a press carries its button flag; on release the button is already up.
    uintptr_t keys = 0;
    if (msg == WM_LBUTTONDOWN)
        keys = MK_LBUTTON;
    if (msg == WM_RBUTTONDOWN)
        keys = MK_RBUTTON;
    Post(Message{msg, keys, MakeLParam(x, y)});
}

void HeadlessWindow::PushWheel(int delta, int x, int y) {
    // The delta goes in the high word. Narrowing to 16 bits first stops sign extension: -120
    // becomes 0xFF88, then 0xFF880000.
    Post(Message{WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16,
                 MakeLParam(x, y)});
}

void HeadlessWindow::PushClose() {
    Post(Message{WM_SYSCOMMAND, SC_CLOSE, 0});
}

}  // namespace platform::headless
