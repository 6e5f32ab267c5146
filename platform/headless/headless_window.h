#pragma once
// A window that exists only in memory: tests push input into its queue and read its state.

#include <string>
#include <vector>

#include "platform/message_queue.h"
#include "platform/window.h"

namespace platform::headless {

class HeadlessWindow : public Window {
public:
    bool Create(const std::string& titleCp932, int clientWidth, int clientHeight) override;
    void Destroy() override { created_ = false, visible_ = false; }
    bool IsCreated() const override { return created_; }
    void SetTitle(const std::string& titleCp932) override { title_ = titleCp932; }
    std::string GetTitle() const override { return title_; }
    void SetClientSize(int width, int height) override { width_ = width, height_ = height; }
    void GetClientSize(int* width, int* height) const override;
    void Center() override { centered_ = true; }
    void SetIcon(int width, int height, const std::vector<uint8_t>& bgra) override {
        iconWidth_ = width, iconHeight_ = height, icon_ = bgra;
    }
    void Show(bool visible) override { visible_ = visible; }
    bool IsVisible() const override { return visible_; }
    void Minimize() override { minimized_ = true; }
    void SetMouseCapture(bool captured) override { captured_ = captured; }

    bool Peek(Message* out) override { return queue_.Peek(out); }
    // Never blocks: an empty queue answers as if the quit message had come, so a test that runs
    // out of scripted input ends the loop instead of hanging.
    bool Get(Message* out) override;
    void Post(const Message& message) override { queue_.Post(message); }
    void PostQuit(int exitCode) override { queue_.PostQuit(exitCode); }
    void RemoveWaiting(std::initializer_list<uint32_t> kinds) override {
        queue_.RemoveWaiting(kinds);
    }

    // Test helpers: input as the sdl backend would deliver it.
    void PushKey(uint32_t virtualKey, bool down);
    void PushMouseMove(int x, int y);
    void PushMouseButton(uint32_t msg, int x, int y);  // WM_LBUTTONDOWN, WM_RBUTTONUP, ...
    void PushWheel(int delta, int x, int y);
    void PushClose();
    // The next Create fails, as when the system refuses a window.
    void FailNextCreate() { failNextCreate_ = true; }
    bool IsCentered() const { return centered_; }
    bool IsMouseCaptured() const { return captured_; }
    bool IsMinimized() const { return minimized_; }
    int IconWidth() const { return iconWidth_; }
    int IconHeight() const { return iconHeight_; }
    const std::vector<uint8_t>& Icon() const { return icon_; }

private:
    MessageQueue queue_;
    std::string title_;
    int width_ = 0, height_ = 0;
    bool created_ = false, visible_ = false, centered_ = false, captured_ = false;
    bool failNextCreate_ = false;
    bool minimized_ = false;
    int iconWidth_ = 0, iconHeight_ = 0;
    std::vector<uint8_t> icon_;
};

}  // namespace platform::headless
