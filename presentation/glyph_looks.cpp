#include "presentation/glyph_looks.h"

#include <algorithm>

namespace text {

namespace {

int FloorDiv2(int v) {
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

// A byte plane around a mask with a zero border, so that neighbour tests need no bounds checks.
class Padded {
public:
    static constexpr int kBorder = 8;

    explicit Padded(const platform::GlyphMask& mask)
        : left_(mask.left - kBorder),
          top_(mask.top - kBorder),
          width_(mask.width + 2 * kBorder),
          height_(mask.height + 2 * kBorder),
          bytes_(static_cast<size_t>(width_) * height_, 0) {
        for (int y = 0; y < mask.height; ++y) {
            for (int x = 0; x < mask.width; ++x)
                bytes_[Index(mask.left + x, mask.top + y)] =
                    mask.ink[static_cast<size_t>(y) * mask.width + x];
        }
    }
    // A zero plane of the same place and size.
    static Padded EmptyLike(const Padded& shape) {
        Padded empty(shape);
        std::fill(empty.bytes_.begin(), empty.bytes_.end(), 0);
        return empty;
    }

    // (u, v) in the cell's coordinates; 0 outside the plane.
    uint8_t At(int u, int v) const {
        const int x = u - left_, y = v - top_;
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return 0;
        return bytes_[static_cast<size_t>(y) * width_ + x];
    }
    size_t Index(int u, int v) const {
        return static_cast<size_t>(v - top_) * width_ + (u - left_);
    }
    uint8_t& operator[](size_t i) { return bytes_[i]; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Right() const { return left_ + width_; }
    int Bottom() const { return top_ + height_; }

private:
    int left_, top_, width_, height_;
    std::vector<uint8_t> bytes_;
};

// The seven-sample kernel with its bonus for a line through the centre.
template <class P>
uint8_t Kernel8(const P& p) {
    const int centre = p(0, 0);
    int s = centre + p(-1, 0) + p(1, 0) + p(0, -1) + p(0, 1) + p(-1, 1) + p(1, -1);
    if (centre && ((p(-1, -1) && p(1, 1)) || (p(0, -1) && p(0, 1)) || (p(-1, 0) && p(1, 0)) ||
                   (p(-1, 1) && p(1, -1)))) {
        ++s;
    }
    return static_cast<uint8_t>(s);
}

template <class P>
uint8_t Kernel16(const P& p) {
    const int centre = p(0, 0);
    int s = 4 * centre;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0)
                s += p(dx, dy);
        }
    }
    s += 2 * (p(0, -1) & centre & p(0, 1)) + 2 * (p(-1, 0) & centre & p(1, 0));
    return static_cast<uint8_t>(s);
}

// Open is 0, as the plane is outside its bytes.
enum RimClass : uint8_t { kOpen, kInk, kRim, kDarkRim };

}  // namespace

PlainLook MakePlainLook(const platform::GlyphMask& mask) {
    PlainLook look;
    if (mask.width <= 0 || mask.height <= 0)
        return look;
    const Padded ink(mask);
    look.left = mask.left - 1, look.top = mask.top - 1;
    look.width = mask.width + 2, look.height = mask.height + 2;
    look.pixels.resize(static_cast<size_t>(look.width) * look.height);
    for (int r = look.top; r < look.top + look.height; ++r) {
        for (int c = look.left; c < look.left + look.width; ++c) {
            PlainPixel& px =
                look.pixels[static_cast<size_t>(r - look.top) * look.width + c - look.left];
            px.ink = ink.At(c, r);
            if (!px.ink) {
                px.ring = ink.At(c - 1, r - 1) | ink.At(c, r - 1) | ink.At(c + 1, r - 1) |
                          ink.At(c - 1, r) | ink.At(c + 1, r) | ink.At(c - 1, r + 1) |
                          ink.At(c, r + 1) | ink.At(c + 1, r + 1);
            }
        }
    }
    return look;
}

SmoothLook MakeSmoothLook(const platform::GlyphMask& doubled) {
    SmoothLook look;
    if (doubled.width <= 0 || doubled.height <= 0)
        return look;
    const Padded ink(doubled);
    // The outline classes, away from the plane's edge (the border holds no ink near it).
    Padded classes = Padded::EmptyLike(ink);
    for (int v = ink.Top() + 2; v < ink.Bottom() - 2; ++v) {
        for (int u = ink.Left() + 2; u < ink.Right() - 2; ++u) {
            RimClass k = kOpen;
            if (ink.At(u, v)) {
                k = kInk;
            } else if (ink.At(u - 1, v) | ink.At(u + 1, v) | ink.At(u, v - 1) | ink.At(u, v + 1)) {
                k = kRim;
            } else if (ink.At(u - 2, v) | ink.At(u + 2, v) | ink.At(u, v - 2) | ink.At(u, v + 2)) {
                k = kDarkRim;
            }
            classes[classes.Index(u, v)] = k;
        }
    }
    // Every output pixel whose samples reach ink or the outline (ink, or ink within two
    // subpixels).
    const int c0 = FloorDiv2(doubled.left - 3), c1 = FloorDiv2(doubled.left + doubled.width + 2);
    const int r0 = FloorDiv2(doubled.top - 3), r1 = FloorDiv2(doubled.top + doubled.height + 2);
    look.left = c0, look.top = r0;
    look.width = c1 - c0 + 1, look.height = r1 - r0 + 1;
    look.pixels.resize(static_cast<size_t>(look.width) * look.height);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const int u = 2 * c, v = 2 * r;
            SmoothPixel& px = look.pixels[static_cast<size_t>(r - r0) * look.width + (c - c0)];
            const auto inkAt = [&](int dx, int dy) { return ink.At(u + dx, v + dy); };
            const auto flagAt = [&](int dx, int dy) {
                return static_cast<uint8_t>(classes.At(u + dx, v + dy) != kOpen);
            };
            px.s16 = Kernel16(inkAt);
            px.s8 = Kernel8(inkAt);
            px.rimS8 = Kernel8(flagAt);
            px.rimFlag = flagAt(0, 0);
            for (int dy = 0; dy <= 1; ++dy) {
                for (int dx = 0; dx <= 1; ++dx) {
                    const uint8_t k = classes.At(u + dx, v + dy);
                    px.inkCount += k == kInk;
                    px.rimCount += k == kRim;
                    px.openCount += k == kOpen;
                }
            }
        }
    }
    look.coverage16.reserve(look.pixels.size());
    for (const SmoothPixel& px : look.pixels)
        look.coverage16.push_back(static_cast<uint8_t>(px.s16 * 255 >> 4));
    return look;
}

const PlainLook& LookCache::Plain(const platform::GlyphMask& mask) {
    auto& slot = plain_[mask.serial];
    if (!slot)
        slot = std::make_unique<PlainLook>(MakePlainLook(mask));
    return *slot;
}

const SmoothLook& LookCache::Smooth(const platform::GlyphMask& doubled) {
    auto& slot = smooth_[doubled.serial];
    if (!slot)
        slot = std::make_unique<SmoothLook>(MakeSmoothLook(doubled));
    return *slot;
}

}  // namespace text
