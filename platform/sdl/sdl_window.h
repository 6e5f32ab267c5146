#pragma once
// The program's window on SDL2. SDL's events become window messages in the shared queue each
// time the queue is looked at, so the game sees the same message stream as on the headless
// backend.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_queue.h"
#include "platform/window.h"

namespace platform::sdl {

// The virtual-key number of an SDL key, 0 for keys the game has no use for. The key code is
// tried first so that letters follow the keyboard layout, the scan code second for layouts
// whose letter keys produce no Latin letter.
uint32_t VirtualKeyFor(SDL_Keycode key, SDL_Scancode scancode);

class SdlWindow : public Window {
public:
    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool Create(const std::string& titleCp932, int clientWidth, int clientHeight) override;
    void Destroy() override;
    bool IsCreated() const override { return window_ != nullptr; }

    void SetTitle(const std::string& titleCp932) override;
    std::string GetTitle() const override { return title_; }
    void SetClientSize(int width, int height) override;
    void GetClientSize(int* width, int* height) const override;
    void Center() override;
    void SetIcon(int width, int height, const std::vector<uint8_t>& bgra) override;
    void Show(bool visible) override;
    void Minimize() override;
    bool IsVisible() const override;
    void SetMouseCapture(bool captured) override;

    bool Peek(Message* out) override;
    bool Get(Message* out) override;
    void Post(const Message& message) override { queue_.Post(message); }
    void PostQuit(int exitCode) override { queue_.PostQuit(exitCode); }
    void RemoveWaiting(std::initializer_list<uint32_t> kinds) override;

    // For the presenter, which draws into this window.
    SDL_Window* sdl_window() const { return window_; }

    // Turns window pixels into the game's logical coordinates; the presenter sets it to undo
    // its scaling and letterbox. Identity until then.
    void SetCoordinateMapper(std::function<void(int& x, int& y)> mapper);

    // Runs just before the SDL window is destroyed: a renderer must go before its window.
    void SetBeforeDestroy(std::function<void()> hook) { beforeDestroy_ = std::move(hook); }
    // Runs once a new SDL window exists, still hidden: the presenter makes its renderer then,
    // because a renderer that needs another kind of window replaces the window it is given,
    // and a window replaced after it was shown would appear twice.
    void SetAfterCreate(std::function<void()> hook) { afterCreate_ = std::move(hook); }

    // Turns one SDL event into messages (public so that the tests can feed events directly).
    void Translate(const SDL_Event& event);

private:
    void PumpEvents();
    // Hands the kept icon to the SDL window, when both exist.
    void ApplyIcon();
    bool IsOurs(uint32_t windowId) const;
    uintptr_t MouseKeyFlags() const;
    intptr_t MousePosition(int windowX, int windowY);

    SDL_Window* window_ = nullptr;
    uint32_t windowId_ = 0;
    std::string title_;
    int width_ = 0, height_ = 0;
    MessageQueue queue_;
    std::function<void(int&, int&)> mapper_;
    std::function<void()> beforeDestroy_;
    int iconWidth_ = 0, iconHeight_ = 0;
    std::vector<uint8_t> icon_;
    std::function<void()> afterCreate_;
    uint32_t buttons_ = 0;       // MK_LBUTTON, MK_RBUTTON and MK_MBUTTON of the buttons held
    intptr_t lastPosition_ = 0;  // of the last mouse message, for the wheel
};

}  // namespace platform::sdl
