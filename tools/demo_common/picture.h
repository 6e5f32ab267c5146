// What the demo game's picture tools share: a picture of pixels written as a BMP, the distance to
// a rounded rectangle, a text's character codes as the font service takes them and the stamping
// of a glyph. Each tool keeps its own pixel type (the default alpha differs between them) and its
// own drawing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bmp_codec.h"
#include "platform/fonts.h"
#include "platform/text.h"

namespace demo {

// A width x height picture of `Pixel` (a struct with r, g, b and, for pictures with alpha, a).
template <class Pixel>
class BasicPicture {
public:
    static constexpr bool kHasAlpha = requires(Pixel p) { p.a; };

    BasicPicture(int width, int height, Pixel fill = {})
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    Pixel At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    // Pixels outside the picture are dropped, so shapes may reach over its edge.
    void Set(int x, int y, Pixel c) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            pixels_[static_cast<size_t>(y) * width_ + x] = c;
    }

    // 24-bit rows, followed by the alpha plane when `withAlpha`: the variant the game uses.
    std::vector<uint8_t> Encode(bool withAlpha = kHasAlpha) const {
        std::vector<uint8_t> bgr(pixels_.size() * 3);
        std::vector<uint8_t> alpha;
        if constexpr (kHasAlpha)
            alpha.resize(pixels_.size());
        for (size_t i = 0; i < pixels_.size(); ++i) {
            bgr[i * 3] = pixels_[i].b;
            bgr[i * 3 + 1] = pixels_[i].g;
            bgr[i * 3 + 2] = pixels_[i].r;
            if constexpr (kHasAlpha)
                alpha[i] = pixels_[i].a;
        }
        if (!kHasAlpha || !withAlpha)
            return EncodeBmp(BmpVariant::k24, width_, height_, bgr.data(), width_ * 3);
        return EncodeBmp(BmpVariant::k24WithAlphaPlane, width_, height_, bgr.data(), width_ * 3,
                         alpha.data(), width_);
    }

private:
    int width_, height_;
    std::vector<Pixel> pixels_;
};

// Distance outside a rounded rectangle (negative inside).
inline double RoundedBox(double x, double y, double left, double top, double right, double bottom,
                         double radius) {
    const double qx = std::max({left + radius - x, 0.0, x - (right - radius)});
    const double qy = std::max({top + radius - y, 0.0, y - (bottom - radius)});
    const double inner = std::min(std::max(std::max(left + radius - x, x - (right - radius)),
                                           std::max(top + radius - y, y - (bottom - radius))),
                                  0.0);
    return std::hypot(qx, qy) + inner - radius;
}

// Sets the pixels of `glyph`'s ink to `ink`, its cell's top-left corner at (x, y).
template <class Picture, class Pixel>
void StampGlyph(Picture& p, const platform::GlyphMask& glyph, int x, int y, Pixel ink) {
    for (int gy = 0; gy < glyph.height; ++gy)
        for (int gx = 0; gx < glyph.width; ++gx)
            if (glyph.InkAt(gx, gy))
                p.Set(x + glyph.left + gx, y + glyph.top + gy, ink);
}

// The CP932 character codes of the UTF-8 `text`, as the font service takes them.
inline std::vector<platform::CharCode> CodesOf(std::string_view text) {
    const std::string cp932 = platform::Utf8ToCp932(text);
    std::vector<platform::CharCode> codes;
    for (size_t i = 0; i < cp932.size(); ++i) {
        const auto lead = static_cast<uint8_t>(cp932[i]);
        const bool dual = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) &&
                          i + 1 < cp932.size();
        codes.push_back(
            dual ? static_cast<platform::CharCode>((lead << 8) | static_cast<uint8_t>(cp932[++i]))
                 : lead);
    }
    return codes;
}

}  // namespace demo
