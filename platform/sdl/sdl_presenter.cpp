/*
 * Keeps the game's screen in memory and shows it in the window through an SDL renderer and
 * texture. Blit copies pixels into that memory and widens a dirty rectangle; Show uploads the
 * rectangle, then draws the whole texture scaled and centred. Renderer and texture are made when
 * first needed, and callbacks set on the window create the renderer along with a new window and
 * release it before the window goes. Mouse positions are mapped back through the same letterbox
 * arithmetic.
 */
#include "platform/sdl/sdl_presenter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform::sdl {

ViewRect LetterboxRect(int outW, int outH, int logicalW, int logicalH) {
    // No usable output, such as a missing window, gives an empty view, for which WindowToLogical
    // leaves positions unchanged.
    if (outW <= 0 || outH <= 0 || logicalW <= 0 || logicalH <= 0)
        return ViewRect{};
    // Compared as cross products so that an output of exactly the logical shape fills it.
    ViewRect r;
    // For 1024x768 in 1920x1080, 1920 * 768 exceeds 1080 * 1024, so the height is filled: w = 1080
    // * 1024 / 768 = 1440, and x = (1920 - 1440) / 2 = 240 leaves a bar on each side.
    if (static_cast<int64_t>(outW) * logicalH <= static_cast<int64_t>(outH) * logicalW) {
        r.w = outW;
        r.h = static_cast<int>(static_cast<int64_t>(outW) * logicalH / logicalW);
    } else {
        r.h = outH;
        r.w = static_cast<int>(static_cast<int64_t>(outH) * logicalW / logicalH);
    }
    r.x = (outW - r.w) / 2;
    r.y = (outH - r.h) / 2;
    return r;
}

void WindowToLogical(const ViewRect& view, int logicalW, int logicalH, int& x, int& y) {
    if (view.w <= 0 || view.h <= 0)
        return;
    // Floor division: a position left of the picture stays negative.
    auto map = [](int v, int origin, int viewSize, int logical) {
        // With a view at 240, 1440 wide, and 1024 logical columns, 960 maps to 720 * 1024 / 1440 =
        // 512. Position 239 gives -1024, which floors to -1; plain division would give 0 and count
        // the bar's edge as the first column.
        const int64_t scaled = static_cast<int64_t>(v - origin) * logical;
        return static_cast<int>(scaled >= 0 ? scaled / viewSize
                                            : (scaled - viewSize + 1) / viewSize);
    };
    x = map(x, view.x, view.w, logicalW);
    y = map(y, view.y, view.h, logicalH);
}

uint32_t SdlFormatFor(const PixelLayout& layout) {
    if (layout == kLayoutXrgb8888)
        return SDL_PIXELFORMAT_XRGB8888;
    // Three bytes blue, green, red in memory.
    if (layout == kLayoutRgb24)
        return SDL_PIXELFORMAT_BGR24;
    if (layout == kLayoutRgb565)
        return SDL_PIXELFORMAT_RGB565;
    if (layout == kLayoutXrgb1555)
        return SDL_PIXELFORMAT_XRGB1555;
    return SDL_PIXELFORMAT_UNKNOWN;
}

PixelLayout LayoutForDepth(int depth) {
    switch (depth) {
        case 15:
            return kLayoutXrgb1555;
        case 16:
            return kLayoutRgb565;
        case 24:
            return kLayoutRgb24;
        default:
            return kLayoutXrgb8888;
    }
}

PixelLayout LayoutFromEnvironment() {
    // Text that is not a number reads as 0 and so also ends at XRGB8888.
    const char* depth = std::getenv("VELMORA_DISPLAY_DEPTH");
    return LayoutForDepth(depth ? std::atoi(depth) : 32);
}

// The format and the pixel size are computed from layout_ after its fallback, so layout_ must stay
// declared before them.
SdlPresenter::SdlPresenter(SdlWindow& window, PixelLayout layout)
    : window_(window),
      layout_(SdlFormatFor(layout) != SDL_PIXELFORMAT_UNKNOWN ? layout : kLayoutXrgb8888),
      sdlFormat_(SdlFormatFor(layout_)),
      bytesPerPixel_(layout_.bitsPerPixel / 8) {
    // Allocates the screen at its default size, so Blit works before there is a window.
    SetScreenSize(screenW_, screenH_);
    window_.SetAfterCreate([this] { EnsureRenderer(); });
}

SdlPresenter::~SdlPresenter() {
    ReleaseRenderer();
    // These callbacks capture this presenter, and the window outlives it.
    window_.SetAfterCreate(nullptr);
    window_.SetCoordinateMapper(nullptr);
    window_.SetBeforeDestroy(nullptr);
}

void SdlPresenter::ReleaseRenderer() {
    if (renderer_ == nullptr)
        return;
    // A renderer whose window is already gone cannot be destroyed safely; it is left to SDL.
    if (SDL_GetWindowFromID(rendererWindowId_) != nullptr) {
        // The texture belongs to the renderer and has to go first.
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    rendererWindowId_ = 0;
}

bool SdlPresenter::EnsureRenderer() {
    SDL_Window* window = window_.sdl_window();
    // SDL finds no window for the id of a destroyed one, so a renderer left from an earlier window
    // does not match a new one and is replaced.
    if (renderer_ != nullptr && SDL_GetWindowFromID(rendererWindowId_) == window)
        return true;
    ReleaseRenderer();
    if (window == nullptr)
        return false;
    // The engine paces its own frames, and skip mode must run as fast as it can.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // The vsync hint is read during creation, so it has to be set before this call.
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (renderer_ == nullptr) {
        std::fprintf(stderr, "platform: cannot create the renderer: %s\n", SDL_GetError());
        return false;
    }
    rendererWindowId_ = SDL_GetWindowID(window);
    // Full screen may have been asked for before this window existed.
    if (fullScreen_)
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The view and screen size are read at each call, so later size changes need no new mapper.
    window_.SetCoordinateMapper(
        [this](int& x, int& y) { WindowToLogical(WindowView(), screenW_, screenH_, x, y); });
    window_.SetBeforeDestroy([this] { ReleaseRenderer(); });
    return true;
}

// Needs a renderer, so Show calls EnsureRenderer first.
bool SdlPresenter::EnsureTexture() {
    if (texture_ != nullptr)
        return true;
    texture_ =
        SDL_CreateTexture(renderer_, sdlFormat_, SDL_TEXTUREACCESS_STREAMING, screenW_, screenH_);
    if (texture_ == nullptr) {
        std::fprintf(stderr, "platform: cannot create the screen texture: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    // A new texture holds nothing yet: all of the screen goes up.
    dirtyLeft_ = dirtyTop_ = 0;
    dirtyRight_ = screenW_;
    dirtyBottom_ = screenH_;
    return true;
}

// Measured in window units, as mouse events are, whereas Show measures the renderer's output in
// pixels.
ViewRect SdlPresenter::WindowView() const {
    int w = 0, h = 0;
    if (SDL_Window* window = window_.sdl_window())
        SDL_GetWindowSize(window, &w, &h);
    return LetterboxRect(w, h, screenW_, screenH_);
}

// Blacks out the screen and drops the texture of the old size; the next Show makes a new one.
// Sizes are held to at least 1, so the buffer is never empty.
void SdlPresenter::SetScreenSize(int width, int height) {
    screenW_ = std::max(1, width);
    screenH_ = std::max(1, height);
    pitch_ = screenW_ * bytesPerPixel_;
    screen_.assign(static_cast<size_t>(pitch_) * screenH_, 0);
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    dirtyLeft_ = dirtyTop_ = 0;
    dirtyRight_ = screenW_;
    dirtyBottom_ = screenH_;
}

void SdlPresenter::GetScreenSize(int* width, int* height) const {
    *width = screenW_;
    *height = screenH_;
}

bool SdlPresenter::Blit(int x, int y, int width, int height, const uint8_t* pixels, int pitch) {
    const BlitArea area =
        CopyOntoScreen(ScreenMemory{screen_.data(), screenW_, screenH_, pitch_, bytesPerPixel_}, x,
                       y, width, height, pixels, pitch);
    if (area.IsEmpty())
        return true;
    // An empty rectangle is replaced, not joined: joining the zeros left by Show with an area from
    // 100,100 to 200,200 would mark everything from 0,0.
    if (dirtyRight_ <= dirtyLeft_ || dirtyBottom_ <= dirtyTop_) {
        dirtyLeft_ = area.left, dirtyTop_ = area.top;
        dirtyRight_ = area.right, dirtyBottom_ = area.bottom;
    } else {
        // One bounding box covers all changes, so two small blits in opposite corners upload the
        // whole screen.
        dirtyLeft_ = std::min(dirtyLeft_, area.left);
        dirtyTop_ = std::min(dirtyTop_, area.top);
        dirtyRight_ = std::max(dirtyRight_, area.right);
        dirtyBottom_ = std::max(dirtyBottom_, area.bottom);
    }
    return true;
}

void SdlPresenter::Show() {
    if (!EnsureRenderer() || !EnsureTexture())
        return;
    if (dirtyRight_ > dirtyLeft_ && dirtyBottom_ > dirtyTop_) {
        const SDL_Rect rect{dirtyLeft_, dirtyTop_, dirtyRight_ - dirtyLeft_,
                            dirtyBottom_ - dirtyTop_};
        // SDL wants the address of the rectangle's first pixel, with the pitch of a full screen
        // row. At 1024 columns of 4 bytes, left 10 and top 2 start at 2 * 4096 + 10 * 4 = 8232.
        const uint8_t* start = screen_.data() + static_cast<size_t>(dirtyTop_) * pitch_ +
                               static_cast<size_t>(dirtyLeft_) * bytesPerPixel_;
        // After a failed upload the area stays dirty and is tried again at the next Show.
        if (SDL_UpdateTexture(texture_, &rect, start, pitch_) == 0) {
            dirtyLeft_ = dirtyTop_ = dirtyRight_ = dirtyBottom_ = 0;
        }
    }
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const ViewRect view = LetterboxRect(outW, outH, screenW_, screenH_);
    const SDL_Rect target{view.x, view.y, view.w, view.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // The back buffer's content is undefined after a present, so every frame is drawn in full,
    // bars included.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void SdlPresenter::SetFullScreen(bool fullScreen) {
    // Remembered even without a window; EnsureRenderer applies it later.
    fullScreen_ = fullScreen;
    if (SDL_Window* window = window_.sdl_window()) {
        SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

void SdlPresenter::GetDesktopSize(int* width, int* height) const {
    SDL_Window* window = window_.sdl_window();
    // A failed lookup gives a negative index, which falls back to display 0.
    const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        *width = *height = 0;
        return;
    }
    *width = mode.w;
    *height = mode.h;
}

std::vector<uint32_t> SdlPresenter::ReadOutput(int* width, int* height) {
    *width = *height = 0;
    if (renderer_ == nullptr)
        return {};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_XRGB8888, out.data(), w * 4) !=
        0) {
        return {};
    }
    // The top byte of XRGB8888 carries no colour and may hold anything.
    for (uint32_t& p : out)
        p &= 0xFFFFFF;
    *width = w;
    *height = h;
    return out;
}

}  // namespace platform::sdl
