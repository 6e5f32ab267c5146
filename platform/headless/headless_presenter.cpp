/*
 * Keeps a screen as raw bytes in the chosen pixel layout. Blit draws onto screen_, and Show copies
 * it into frames_, so later blits leave shown frames unchanged. Rgb decodes a pixel through the
 * layout stored with its frame, which keeps old frames readable after a layout change.
 */
#include "platform/headless/headless_presenter.h"

#include <algorithm>

namespace platform::headless {

namespace {

// A component's value scaled to 8 bits by its top bits.
uint32_t Component(uint32_t value, uint32_t mask) {
    // A zero mask has no lowest set bit, and __builtin_ctz is undefined for it.
    if (mask == 0)
        return 0;
    const int shift = __builtin_ctz(mask);
    const int bits = __builtin_popcount(mask);
    const uint32_t v = (value & mask) >> shift;
    // The mask's bits must be contiguous. With mask 0x07E0 the shift is 5 and the width 6, so a
    // full 63 becomes 63 << 2 = 252; a 10-bit 1023 becomes 1023 >> 2 = 255.
    return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
}

}  // namespace

uint32_t Frame::Rgb(int x, int y) const {
    const int bytes = layout.bitsPerPixel / 8;
    if (x < 0 || y < 0 || x >= width || y >= height || bytes == 0)
        return 0;
    const uint8_t* p =
        pixels.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytes;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return Component(v, layout.redMask) << 16 | Component(v, layout.greenMask) << 8 |
           Component(v, layout.blueMask);
}

HeadlessPresenter::HeadlessPresenter() {
    SetScreenSize(1024, 768);
}

void HeadlessPresenter::SetScreenSize(int width, int height) {
    screen_.width = std::max(0, width);
    screen_.height = std::max(0, height);
    screen_.layout = layout_;
    screen_.pitch = screen_.width * (layout_.bitsPerPixel / 8);
    // Clears the whole screen even when the size is unchanged; rows are packed without padding.
    screen_.pixels.assign(static_cast<size_t>(screen_.pitch) * screen_.height, 0);
}

void HeadlessPresenter::GetScreenSize(int* width, int* height) const {
    *width = screen_.width;
    *height = screen_.height;
}

void HeadlessPresenter::SetPixelLayout(PixelLayout layout) {
    layout_ = layout;
    // Bytes drawn in the old layout mean nothing in the new one, so the pitch is recomputed and
    // the screen cleared.
    SetScreenSize(screen_.width, screen_.height);
}

bool HeadlessPresenter::Blit(int x, int y, int width, int height, const uint8_t* pixels,
                             int pitch) {
    if (blitFails_)
        return false;
    CopyOntoScreen(ScreenMemory{screen_.pixels.data(), screen_.width, screen_.height, screen_.pitch,
                                layout_.bitsPerPixel / 8},
                   x, y, width, height, pixels, pitch);
    return true;
}

void HeadlessPresenter::Show() {
    ++showCount_;
    // Must come before the recycling below, which would otherwise take the front of an empty
    // deque.
    if (history_ == 0)
        return;
    // Once the history is full the oldest frame's memory takes the new one: end-to-end tests
    // show thousands of frames.
    if (frames_.size() >= history_) {
        Frame recycled = std::move(frames_.front());
        frames_.pop_front();
        recycled = screen_;
        frames_.push_back(std::move(recycled));
    } else {
        frames_.push_back(screen_);
    }
}

void HeadlessPresenter::GetDesktopSize(int* width, int* height) const {
    *width = desktopW_;
    *height = desktopH_;
}

void HeadlessPresenter::LoseSurfaces(int restoreError) {
    // The new epoch is what tells holders of older surfaces that theirs are lost; screen_ keeps
    // its pixels.
    ++epoch_;
    restoreError_ = restoreError;
}

void HeadlessPresenter::SetFrameHistory(size_t count) {
    history_ = count;
    while (frames_.size() > history_)
        frames_.pop_front();
}

const Frame& HeadlessPresenter::LastFrame() const {
    static const Frame kNone;
    return frames_.empty() ? kNone : frames_.back();
}

}  // namespace platform::headless
