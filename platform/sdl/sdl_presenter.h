#pragma once
// The screen on SDL2: one streaming texture in the screen's pixel format, drawn into the
// window scaled to fit with black bars, presented without waiting for the monitor. The screen's
// pixels are kept in memory as well, so that what was blitted survives a new texture and the
// window's first appearance.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/presenter.h"
#include "platform/sdl/sdl_window.h"

namespace platform::sdl {

struct ViewRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// Where a logical screen of `logicalW` x `logicalH` shows in an output of `outW` x `outH`: as
// large as fits with its shape kept, centred.
ViewRect LetterboxRect(int outW, int outH, int logicalW, int logicalH);
// A window position turned into a position of the logical screen shown in `view`.
void WindowToLogical(const ViewRect& view, int logicalW, int logicalH, int& x, int& y);

// The SDL format of a layout; SDL_PIXELFORMAT_UNKNOWN for layouts the engine does not draw in.
uint32_t SdlFormatFor(const PixelLayout& layout);
// The screen layout for a colour depth the player asks for: 16 (RGB565), 15 (XRGB1555),
// 24 (RGB24); anything else is XRGB8888.
PixelLayout LayoutForDepth(int depth);
// LayoutForDepth of the VELMORA_DISPLAY_DEPTH environment variable (XRGB8888 when unset).
PixelLayout LayoutFromEnvironment();

class SdlPresenter : public Presenter {
public:
    SdlPresenter(SdlWindow& window, PixelLayout layout);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    PixelLayout GetPixelLayout() const override { return layout_; }
    void SetScreenSize(int width, int height) override;
    void GetScreenSize(int* width, int* height) const override;
    bool Blit(int x, int y, int width, int height, const uint8_t* pixels, int pitch) override;
    void Show() override;
    void SetFullScreen(bool fullScreen) override;
    bool IsFullScreen() const override { return fullScreen_; }
    void GetDesktopSize(int* width, int* height) const override;
    uint32_t SurfaceEpoch() const override { return 0; }
    int RestoreSurface() override { return 0; }

    // Gives up the renderer; called before the window is destroyed, which SDL requires.
    void ReleaseRenderer();
    // The renderer's output as 0xRRGGBB pixels (for tests); empty without a renderer.
    std::vector<uint32_t> ReadOutput(int* width, int* height);

private:
    bool EnsureRenderer();
    bool EnsureTexture();
    ViewRect WindowView() const;

    SdlWindow& window_;
    PixelLayout layout_;
    uint32_t sdlFormat_;
    int bytesPerPixel_;
    SDL_Renderer* renderer_ = nullptr;
    uint32_t rendererWindowId_ = 0;
    SDL_Texture* texture_ = nullptr;
    int screenW_ = 1024, screenH_ = 768;
    std::vector<uint8_t> screen_;
    int pitch_ = 0;
    // The part of the screen not yet uploaded to the texture.
    int dirtyLeft_ = 0, dirtyTop_ = 0, dirtyRight_ = 0, dirtyBottom_ = 0;
    bool fullScreen_ = false;
};

}  // namespace platform::sdl
