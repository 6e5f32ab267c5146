/*
 * Turns glyph masks into per-pixel figures and caches them by mask serial. Each builder copies its
 * mask into a zero-bordered plane, works out which output pixels the ink can touch, and samples
 * the plane around them. The plain look uses one mask pixel per output pixel; the smooth and
 * coverage looks take a mask at double size, where output pixel (c, r) samples around subpixel
 * (2c, 2r). An empty mask gives a look before any plane is made.
 */
#include "presentation/glyph_looks.h"

#include <algorithm>
#include <cstring>

namespace text {

namespace {

// Rounds down for negatives as well: -3 gives -2, where plain division gives -1. Moving a mask two
// subpixels thus shifts its output range by exactly one pixel, also across the origin.
int FloorDiv2(int v) {
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

// A byte plane around a mask with a zero border, so that neighbour tests need no bounds checks.
class Padded {
public:
    // The unchecked reads of the smooth look go up to five subpixels left of or above the ink, so
    // a border below 5 would let them leave the plane.
    static constexpr int kBorder = 8;

    explicit Padded(const platform::GlyphMask& mask)
        : left_(mask.left - kBorder),
          top_(mask.top - kBorder),
          width_(mask.width + 2 * kBorder),
          height_(mask.height + 2 * kBorder),
          bytes_(static_cast<size_t>(width_) * height_, 0) {
        for (int y = 0; y < mask.height; ++y) {
            std::memcpy(&bytes_[Index(mask.left, mask.top + y)],
                        &mask.ink[static_cast<size_t>(y) * mask.width], mask.width);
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
    const uint8_t* Data() const { return bytes_.data(); }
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
    // For samples of 0 or 1 the sum reaches 7, and the bonus, added once however many lines cross,
    // makes 8.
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
    // Centre 4, eight neighbours 1 each, and 2 each for a vertical and a horizontal line through
    // it make at most 16 with samples of 0 or 1. A vertical stroke one subpixel wide gives 4 + 2 +
    // 2 = 8.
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
    // Straight indexing below: every offset read lies inside the planes' borders.
    const Padded ink(doubled);
    const int stride = ink.Right() - ink.Left();
    const uint8_t* in = ink.Data();
    // The outline classes and rim flags, away from the plane's edge (no ink lies near it).
    Padded classes = Padded::EmptyLike(ink);
    Padded flags = Padded::EmptyLike(ink);
    // The tests look two subpixels away, so the outer two rows and columns are left out; with a
    // border of 8 they can only be open.
    for (int y = 2; y < ink.Bottom() - ink.Top() - 2; ++y) {
        for (int x = 2; x < stride - 2; ++x) {
            const uint8_t* p = in + static_cast<ptrdiff_t>(y) * stride + x;
            RimClass k = kOpen;
            // The nearest class wins and only straight neighbours count. Around one ink subpixel
            // at (0, 0), (1, 0) is rim, (2, 0) is dark rim, and (1, 1) stays open.
            if (p[0]) {
                k = kInk;
            } else if (p[-1] | p[1] | p[-stride] | p[stride]) {
                k = kRim;
            } else if (p[-2] | p[2] | p[-2 * stride] | p[2 * stride]) {
                k = kDarkRim;
            }
            const size_t at = static_cast<size_t>(y) * stride + x;
            classes[at] = k;
            // Ink sets the flag as well, so rimS8 below measures the glyph thickened by its
            // outline, not the outline alone.
            flags[at] = k != kOpen;
        }
    }
    // Every output pixel whose samples reach ink or the outline (ink, or ink within two
    // subpixels).
    const int c0 = FloorDiv2(doubled.left - 3), c1 = FloorDiv2(doubled.left + doubled.width + 2);
    // With top 0 and height 4 the rows run from -2 to 3: row 3 is centred on subpixel 6 and
    // reaches back to 5, two past the last ink at 3.
    const int r0 = FloorDiv2(doubled.top - 3), r1 = FloorDiv2(doubled.top + doubled.height + 2);
    look.left = c0, look.top = r0;
    look.width = c1 - c0 + 1, look.height = r1 - r0 + 1;
    look.pixels.resize(static_cast<size_t>(look.width) * look.height);
    const uint8_t* kinds = classes.Data();
    const uint8_t* flagged = flags.Data();
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const size_t at = ink.Index(2 * c, 2 * r);
            const size_t n = static_cast<size_t>(r - r0) * look.width + (c - c0);
            SmoothPixel& px = look.pixels[n];
            const auto inkAt = [&](int dx, int dy) { return in[at + dy * stride + dx]; };
            const auto flagAt = [&](int dx, int dy) { return flagged[at + dy * stride + dx]; };
            px.s16 = Kernel16(inkAt);
            px.s8 = Kernel8(inkAt);
            px.rimS8 = Kernel8(flagAt);
            px.rimFlag = flagAt(0, 0);
            // Counts the 2 by 2 subpixels the output pixel covers. Dark rim has no count of its
            // own: it is 4 less the other three. One ink subpixel at (0, 0) gives pixel (0, 0) ink
            // 1, rim 2, open 1.
            for (const size_t k : {at, at + 1, at + stride, at + stride + 1}) {
                px.inkCount += kinds[k] == kInk;
                px.rimCount += kinds[k] == kRim;
                px.openCount += kinds[k] == kOpen;
            }
        }
    }
    return look;
}

CoverageLook MakeCoverageLook(const platform::GlyphMask& doubled, Kernel kernel) {
    CoverageLook look;
    if (doubled.width <= 0 || doubled.height <= 0)
        return look;
    const Padded ink(doubled);
    const int stride = ink.Right() - ink.Left();
    const uint8_t* in = ink.Data();
    // The output pixels whose samples reach ink.
    const int c0 = FloorDiv2(doubled.left - 1), c1 = FloorDiv2(doubled.left + doubled.width);
    const int r0 = FloorDiv2(doubled.top - 1), r1 = FloorDiv2(doubled.top + doubled.height);
    look.left = c0, look.top = r0;
    look.width = c1 - c0 + 1, look.height = r1 - r0 + 1;
    look.pixels.resize(static_cast<size_t>(look.width) * look.height);
    uint8_t* out = look.pixels.data();
    // `out` runs on from row to row, so the loops must visit pixels in storage order. The shift
    // divides by the kernel's greatest sum: 16 * 255 >> 4 and 8 * 255 >> 3 both give 255, and 8
    // out of 16 gives 127.
    const auto fill = [&](auto kernelSum, int shift) {
        for (int r = r0; r <= r1; ++r) {
            const uint8_t* p = in + ink.Index(2 * c0, 2 * r);
            for (int c = c0; c <= c1; ++c, p += 2) {
                const auto inkAt = [p, stride](int dx, int dy) { return p[dy * stride + dx]; };
                *out++ = static_cast<uint8_t>(kernelSum(inkAt) * 255 >> shift);
            }
        }
    };
    if (kernel == Kernel::k16) {
        fill([](const auto& p) { return Kernel16(p); }, 4);
    } else {
        fill([](const auto& p) { return Kernel8(p); }, 3);
    }
    return look;
}

const PlainLook& LookCache::Plain(const platform::GlyphMask& mask) {
    // The serial alone is the key, so masks with different ink must not share one. A first request
    // creates an empty slot, which is filled below.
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

const CoverageLook& LookCache::Coverage(const platform::GlyphMask& doubled, Kernel kernel) {
    // Each kernel has its own table (k8 at index 1), as the same mask gives different values under
    // each.
    auto& slot = coverage_[kernel == Kernel::k8][doubled.serial];
    if (!slot)
        slot = std::make_unique<CoverageLook>(MakeCoverageLook(doubled, kernel));
    return *slot;
}

}  // namespace text
