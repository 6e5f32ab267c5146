#pragma once
// A screen in memory for tests: it keeps the frames it shows, can be told the pixel format of
// the screen (so the engine draws in each of the four formats), the desktop size, and to lose
// the surfaces (so the engine's recovery runs).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/presenter.h"

namespace platform::headless {

// One shown frame: the screen's pixels at the time of Show.
struct Frame {
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelLayout layout;
    std::vector<uint8_t> pixels;
    // The pixel at (x, y) as 0xRRGGBB, each component scaled up from its bits (a 5-bit 31
    // becomes 0xF8, as the top bits of an 8-bit value).
    uint32_t Rgb(int x, int y) const;
};

class HeadlessPresenter : public Presenter {
public:
    HeadlessPresenter();

    PixelLayout GetPixelLayout() const override { return layout_; }
    void SetScreenSize(int width, int height) override;
    void GetScreenSize(int* width, int* height) const override;
    bool Blit(int x, int y, int width, int height, const uint8_t* pixels, int pitch) override;
    void Show() override;
    void SetFullScreen(bool fullScreen) override { fullScreen_ = fullScreen; }
    bool IsFullScreen() const override { return fullScreen_; }
    void GetDesktopSize(int* width, int* height) const override;
    uint32_t SurfaceEpoch() const override { return epoch_; }
    int RestoreSurface() override { return restoreError_; }

    // Test controls. The layout must be set before the display starts.
    void SetPixelLayout(PixelLayout layout);
    void SetDesktopSize(int width, int height) { desktopW_ = width, desktopH_ = height; }
    // Loses every surface made so far; restoring them then answers `restoreError` (0: they
    // restore).
    void LoseSurfaces(int restoreError);
    // How many shown frames are kept (the newest ones); 4 unless told.
    void SetFrameHistory(size_t count);
    // Makes Blit fail, as a screen that cannot take pixels does.
    void SetBlitFails(bool fails) { blitFails_ = fails; }

    // The screen as blitted so far (not necessarily shown).
    const Frame& Screen() const { return screen_; }
    const std::deque<Frame>& Frames() const { return frames_; }
    // The newest shown frame; an empty frame before the first Show.
    const Frame& LastFrame() const;
    size_t ShowCount() const { return showCount_; }

private:
    PixelLayout layout_ = kLayoutXrgb8888;
    Frame screen_;
    std::deque<Frame> frames_;
    size_t history_ = 4;
    size_t showCount_ = 0;
    bool fullScreen_ = false;
    bool blitFails_ = false;
    int desktopW_ = 1920, desktopH_ = 1080;
    uint32_t epoch_ = 0;
    int restoreError_ = 0;
};

}  // namespace platform::headless
