#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <cstdio>

#include "platform/messages.h"
#include "platform/text.h"

namespace platform::sdl {

namespace {

// Key-message lParam bits: repeat count in the low word, the previous key state in bit 30
// (set on auto-repeat, always set on release), the transition in bit 31 (set on release).
constexpr intptr_t kRepeatCountOne = 1;
constexpr intptr_t kPreviousStateDown = intptr_t{1} << 30;
constexpr intptr_t kTransitionUp = intptr_t{1} << 31;

// How long Get waits inside SDL before looking at the queue again: messages posted from other
// threads land in the queue, not in SDL, and must not wait for the next input event.
constexpr int kWaitSliceMs = 10;

uint32_t VirtualKeyForKeycode(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + static_cast<uint32_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + static_cast<uint32_t>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<uint32_t>(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        return VK_NUMPAD0 + 1 + static_cast<uint32_t>(key - SDLK_KP_1);
    }
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_END:
            return VK_END;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_PAUSE:
            return VK_PAUSE;
        // Key messages name the shift keys without their side.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        case SDLK_KP_0:
            return VK_NUMPAD0;
        case SDLK_KP_MULTIPLY:
            return VK_MULTIPLY;
        case SDLK_KP_PLUS:
            return VK_ADD;
        case SDLK_KP_MINUS:
            return VK_SUBTRACT;
        case SDLK_KP_PERIOD:
            return VK_DECIMAL;
        case SDLK_KP_DIVIDE:
            return VK_DIVIDE;
        default:
            return 0;
    }
}

uint32_t VirtualKeyForScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        return 'A' + static_cast<uint32_t>(code - SDL_SCANCODE_A);
    }
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
        return '1' + static_cast<uint32_t>(code - SDL_SCANCODE_1);
    }
    if (code == SDL_SCANCODE_0)
        return '0';
    return 0;
}

uintptr_t ButtonFlag(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MK_LBUTTON;
        case SDL_BUTTON_RIGHT:
            return MK_RBUTTON;
        case SDL_BUTTON_MIDDLE:
            return MK_MBUTTON;
        default:
            return 0;
    }
}

uint32_t ButtonMessage(uintptr_t flag, bool down) {
    if (flag == MK_LBUTTON)
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    if (flag == MK_RBUTTON)
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
}

}  // namespace

uint32_t VirtualKeyFor(SDL_Keycode key, SDL_Scancode scancode) {
    uint32_t vk = VirtualKeyForKeycode(key);
    return vk != 0 ? vk : VirtualKeyForScancode(scancode);
}

SdlWindow::~SdlWindow() {
    Destroy();
}

bool SdlWindow::Create(const std::string& titleCp932, int clientWidth, int clientHeight) {
    Destroy();
    title_ = titleCp932;
    width_ = clientWidth;
    height_ = clientHeight;
    // Made for OpenGL where it can be: the renderer SDL picks first draws with it, and would
    // otherwise replace the window with one that can. Without OpenGL a plain window serves the
    // software renderer.
    const std::string title = Cp932ToUtf8(titleCp932);
    for (Uint32 kind : {Uint32{SDL_WINDOW_OPENGL}, Uint32{0}}) {
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   clientWidth, clientHeight, SDL_WINDOW_HIDDEN | kind);
        if (window_ != nullptr)
            break;
    }
    if (window_ == nullptr) {
        std::fprintf(stderr, "platform: cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    windowId_ = SDL_GetWindowID(window_);
    // The game reads keys, never typed text; an input method left on would swallow key presses
    // into its composition window.
    SDL_StopTextInput();
    ApplyIcon();
    if (afterCreate_)
        afterCreate_();
    return true;
}

void SdlWindow::Destroy() {
    if (window_ == nullptr)
        return;
    if (beforeDestroy_)
        beforeDestroy_();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    windowId_ = 0;
    buttons_ = 0;
}

void SdlWindow::SetTitle(const std::string& titleCp932) {
    title_ = titleCp932;
    if (window_ != nullptr)
        SDL_SetWindowTitle(window_, Cp932ToUtf8(titleCp932).c_str());
}

void SdlWindow::SetClientSize(int width, int height) {
    width_ = width;
    height_ = height;
    if (window_ != nullptr)
        SDL_SetWindowSize(window_, width, height);
}

void SdlWindow::GetClientSize(int* width, int* height) const {
    *width = width_;
    *height = height_;
    if (window_ != nullptr)
        SDL_GetWindowSize(window_, width, height);
}

void SdlWindow::Center() {
    if (window_ != nullptr) {
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

void SdlWindow::SetIcon(int width, int height, const std::vector<uint8_t>& bgra) {
    const bool whole =
        width > 0 && height > 0 && bgra.size() == static_cast<size_t>(width) * height * 4;
    iconWidth_ = whole ? width : 0;
    iconHeight_ = whole ? height : 0;
    icon_ = whole ? bgra : std::vector<uint8_t>();
    ApplyIcon();
}

void SdlWindow::ApplyIcon() {
    if (window_ == nullptr || icon_.empty())
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon_.data(), iconWidth_, iconHeight_, 32, iconWidth_ * 4, SDL_PIXELFORMAT_BGRA32);
    if (surface == nullptr)
        return;  // the window keeps the system's own icon
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void SdlWindow::Show(bool visible) {
    if (window_ == nullptr)
        return;
    if (visible) {
        SDL_ShowWindow(window_);
    } else {
        SDL_HideWindow(window_);
    }
}

void SdlWindow::Minimize() {
    if (window_ != nullptr)
        SDL_MinimizeWindow(window_);
}

bool SdlWindow::IsVisible() const {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0;
}

void SdlWindow::SetMouseCapture(bool captured) {
    // Not every video driver can capture; the game then only misses releases outside the
    // window, which its receivers already tolerate.
    SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
}

bool SdlWindow::Peek(Message* out) {
    PumpEvents();
    return queue_.Peek(out);
}

bool SdlWindow::Get(Message* out) {
    for (;;) {
        PumpEvents();
        if (queue_.Take(out, 0))
            return out->msg != WM_QUIT;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kWaitSliceMs))
            Translate(event);
    }
}

void SdlWindow::RemoveWaiting(std::initializer_list<uint32_t> kinds) {
    // Input still inside SDL is waiting too.
    PumpEvents();
    queue_.RemoveWaiting(kinds);
}

void SdlWindow::SetCoordinateMapper(std::function<void(int& x, int& y)> mapper) {
    mapper_ = std::move(mapper);
}

void SdlWindow::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Translate(event);
}

bool SdlWindow::IsOurs(uint32_t windowId) const {
    return windowId == 0 || windowId_ == 0 || windowId == windowId_;
}

uintptr_t SdlWindow::MouseKeyFlags() const {
    const SDL_Keymod mods = SDL_GetModState();
    uintptr_t flags = buttons_;
    if (mods & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (mods & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

intptr_t SdlWindow::MousePosition(int windowX, int windowY) {
    if (mapper_)
        mapper_(windowX, windowY);
    lastPosition_ = MakeLParam(windowX, windowY);
    return lastPosition_;
}

void SdlWindow::Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (!IsOurs(event.key.windowID))
                return;
            const uint32_t vk = VirtualKeyFor(event.key.keysym.sym, event.key.keysym.scancode);
            if (vk == 0)
                return;
            const bool down = event.type == SDL_KEYDOWN;
            intptr_t lParam = kRepeatCountOne;
            if (!down)
                lParam |= kPreviousStateDown | kTransitionUp;
            if (down && event.key.repeat)
                lParam |= kPreviousStateDown;
            queue_.Post(Message{down ? WM_KEYDOWN : WM_KEYUP, vk, lParam});
            return;
        }
        case SDL_MOUSEMOTION:
            if (!IsOurs(event.motion.windowID))
                return;
            queue_.Post(Message{WM_MOUSEMOVE, MouseKeyFlags(),
                                MousePosition(event.motion.x, event.motion.y)});
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!IsOurs(event.button.windowID))
                return;
            const uintptr_t flag = ButtonFlag(event.button.button);
            if (flag == 0)
                return;
            // Every press is a plain press: the game counts clicks itself and never asked for
            // double-click messages.
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (down) {
                buttons_ |= static_cast<uint32_t>(flag);
            } else {
                buttons_ &= ~static_cast<uint32_t>(flag);
            }
            queue_.Post(Message{ButtonMessage(flag, down), MouseKeyFlags(),
                                MousePosition(event.button.x, event.button.y)});
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (!IsOurs(event.wheel.windowID))
                return;
            int notches = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                notches = -notches;
            if (notches == 0)
                return;  // a sideways scroll
            const int delta = std::clamp(notches * WHEEL_DELTA, -32768, 32767);
            const uintptr_t wParam =
                (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) | MouseKeyFlags();
            queue_.Post(Message{WM_MOUSEWHEEL, wParam, lastPosition_});
            return;
        }
        case SDL_WINDOWEVENT:
            if (!IsOurs(event.window.windowID))
                return;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    // The close box asks; the game decides whether to end.
                    queue_.Post(Message{WM_SYSCOMMAND, SC_CLOSE, 0});
                    return;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    queue_.Post(Message{WM_ACTIVATEAPP, 1, 0});
                    return;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    queue_.Post(Message{WM_ACTIVATEAPP, 0, 0});
                    return;
                case SDL_WINDOWEVENT_EXPOSED:
                    queue_.Post(Message{WM_PAINT, 0, 0});
                    return;
                default:
                    return;
            }
        case SDL_QUIT:
            // Only a termination signal or the session ending get here (the last window
            // closing does not: see CreateBackend). End without the quit question, saving the
            // settings as after any quit message.
            queue_.PostQuit(0);
            return;
        default:
            return;
    }
}

}  // namespace platform::sdl
