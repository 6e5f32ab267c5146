#pragma once
// Surfaces for blitter tests: pixel memory and alpha plane sized exactly (so AddressSanitizer
// catches any access past them), an optional row padding filled with a sentinel, and helpers to
// read and write pixels in any format.

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/pixel_format.h"
#include "engine/surface_view.h"
#include "platform/cpu.h"

namespace blit::test {

inline constexpr int kFormats[] = {pixel::kCode555, pixel::kCode565, pixel::kCode888,
                                   pixel::kCode8888};
inline constexpr int kFormatsAndPicture[] = {pixel::kCode555, pixel::kCode565, pixel::kCode888,
                                             pixel::kCode8888, pixel::kCodeNone};
inline constexpr uint8_t kPaddingByte = 0xA5;

// Forces the extension flag for one scope, then returns it to the processor's answer.
class ScopedMmx {
public:
    explicit ScopedMmx(bool value) { platform::OverrideMmx(value); }
    ~ScopedMmx() { platform::OverrideMmx(std::nullopt); }
    ScopedMmx(const ScopedMmx&) = delete;
    ScopedMmx& operator=(const ScopedMmx&) = delete;
};

class TestSurface {
public:
    TestSurface(int format, int width, int height, bool withAlpha = true, int padding = 0)
        : format_(format), width_(width), height_(height) {
        pitch_ = width * pixel::BytesPerPixel(format) + padding;
        pixels_.assign(static_cast<size_t>(pitch_) * height, kPaddingByte);
        for (int y = 0; y < height; ++y)
            std::memset(Row(y), 0, RowBytes());
        if (withAlpha)
            alpha_.assign(static_cast<size_t>(width) * height, 0);
    }

    SurfaceView View() {
        SurfaceView v;
        v.pixels = pixels_.empty() ? nullptr : pixels_.data();
        v.width = width_, v.height = height_, v.pitch = pitch_, v.format = format_;
        v.alpha = Plane();
        return v;
    }
    PlaneView Plane() {
        PlaneView p;
        if (!alpha_.empty())
            p = PlaneView{alpha_.data(), width_, height_, width_};
        return p;
    }

    int Bpp() const { return pixel::BytesPerPixel(format_); }
    int RowBytes() const { return width_ * Bpp(); }
    uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * pitch_; }
    uint8_t* At(int x, int y) { return Row(y) + x * Bpp(); }

    // The raw value of a pixel: 16 bits, or the bytes little-endian (24 or 32 bits).
    uint32_t Get(int x, int y) {
        uint32_t v = 0;
        std::memcpy(&v, At(x, y), Bpp());
        return v;
    }
    void Set(int x, int y, uint32_t v) { std::memcpy(At(x, y), &v, Bpp()); }
    uint8_t& Alpha(int x, int y) { return alpha_[static_cast<size_t>(y) * width_ + x]; }

    void Fill(uint32_t v) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x)
                Set(x, y, v);
        }
    }
    void FillAlpha(uint8_t a) { std::fill(alpha_.begin(), alpha_.end(), a); }

    // Random pixels (555 with bit 15 clear), and random alpha with runs of 0 and 255 so that the
    // whole-group shortcuts are taken as well as the mixed blends.
    void Randomize(std::mt19937& rng) {
        for (int y = 0; y < height_; ++y) {
            uint8_t* r = Row(y);
            for (int i = 0; i < RowBytes(); ++i)
                r[i] = static_cast<uint8_t>(rng());
            if (format_ == pixel::kCode555) {
                for (int x = 0; x < width_; ++x)
                    Set(x, y, Get(x, y) & 0x7FFF);
            }
        }
        for (size_t i = 0; i < alpha_.size();) {
            const int kind = static_cast<int>(rng() % 4);
            const size_t run = 1 + rng() % 24;
            for (size_t k = 0; k < run && i < alpha_.size(); ++k, ++i) {
                alpha_[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng());
            }
        }
    }

    // True when every padding byte still holds the sentinel.
    bool PaddingIntact() const {
        const int rowBytes = width_ * pixel::BytesPerPixel(format_);
        for (int y = 0; y < height_; ++y) {
            for (int i = rowBytes; i < pitch_; ++i) {
                if (pixels_[static_cast<size_t>(y) * pitch_ + i] != kPaddingByte)
                    return false;
            }
        }
        return true;
    }

    const std::vector<uint8_t>& Bytes() const { return pixels_; }
    const std::vector<uint8_t>& AlphaBytes() const { return alpha_; }
    void DropAlpha() { alpha_.clear(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Format() const { return format_; }

private:
    int format_, width_, height_, pitch_;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> alpha_;
};

}  // namespace blit::test
