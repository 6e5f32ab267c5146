/*
 * Draws zoomed, stretched and rotated pictures in every pixel format by walking the visible
 * destination pixels and working out, in 16.16 fixed point, which source position each one shows.
 * A public call checks its arguments, clips, copies the source aside if it shares the
 * destination's pixels, and then dispatches on the format to a template that samples and blends.
 * The zoomed blits sample four neighbours for colour and alpha; stretching and rotating take the
 * nearest lower pixel. The bilinear sampler needs the blend tables built first, and rotation needs
 * the shared math tables. Clipping must come before the loops, because pixel addresses are formed
 * without bounds checks.
 */
#include "engine/blit/scaled_blits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/blit/blend_tables.h"
#include "engine/blit/blitters.h"
#include "engine/blit/clip.h"
#include "engine/blit/kernels.h"
#include "engine/blit/row_source.h"
#include "engine/blit/rules.h"
#include "engine/dib.h"
#include "engine/math_table.h"
#include "engine/pixel_format.h"

namespace blit {

namespace {

template <class F>
constexpr bool kIs16 = F::kBytes == 2;

template <class F>
uint8_t* At(const SurfaceView& v, int x, int y) {
    return v.Row(y) + static_cast<size_t>(x) * F::kBytes;
}

// Converting a double outside int's range is undefined, so the ends are tested first. The
// comparisons are negated so that NaN fails the first one and comes out as the minimum, which
// callers then reject as a size of zero or less.
int ClampToInt(double v) {
    if (!(v > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(v < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// A format without a pixel size is refused here even when both views agree on it, so later code
// may divide work into whole pixels.
bool Compatible(const SurfaceView& a, const SurfaceView& b) {
    return a.format == b.format && pixel::BytesPerPixel(a.format) > 0;
}

// The source as it stands before the call, when the call writes into its memory.
class SourceSnapshot {
public:
    // Callers check for an empty source first, since the sizes below use height - 1. When the base
    // pointers differ nothing is copied and the view simply refers to the caller's memory.
    SourceSnapshot(const SurfaceView& src, const SurfaceView& dst) : view_(src) {
        if (src.pixels != dst.pixels)
            return;
        const size_t rowBytes = static_cast<size_t>(src.width) * pixel::BytesPerPixel(src.format);
        // The last row counts only its pixels, not the full pitch, so the copy does not read past
        // the end of the surface. With pitch 16, 3 pixels of 4 bytes and 4 rows that is 16 * 3 +
        // 12 = 60 bytes. The pitch in the view stays valid for the copy.
        pixels_.resize(static_cast<size_t>(src.pitch) * (src.height - 1) + rowBytes);
        std::memcpy(pixels_.data(), src.pixels, pixels_.size());
        view_.pixels = pixels_.data();
        // The alpha plane is copied too, because the zoomed alpha blit raises the destination's
        // alpha while later pixels still sample the source's.
        if (!src.alpha.Empty()) {
            const PlaneView& a = src.alpha;
            alpha_.resize(static_cast<size_t>(a.pitch) * (a.height - 1) + a.width);
            std::memcpy(alpha_.data(), a.data, alpha_.size());
            view_.alpha.data = alpha_.data();
        }
    }
    // The view points into this object's own buffers, so the snapshot has to stay alive until the
    // last pixel is drawn.
    const SurfaceView& View() const { return view_; }

private:
    SurfaceView view_;
    std::vector<uint8_t> pixels_, alpha_;
};

// --- sampling ----------------------------------------------------------------------------------

// Three colour components in byte order (blue, green, red). The 555 fields stay in place in
// their bits, the 565 fields are shifted down, bytes are bytes.
struct Colour {
    int v[3];
};

// These arrays are indexed in the order of Colour: blue, green, red. The screen shifts are the
// field widths in bits, so green divides by 64 where red and blue divide by 32.
constexpr int kShift555[3] = {0, 5, 10};
constexpr int kMask555[3] = {0x1F, 0x3E0, 0x7C00};
constexpr int kShift565[3] = {0, 5, 11};
constexpr int kMax565[3] = {31, 63, 31};
constexpr int kScreenShift565[3] = {5, 6, 5};

// For 555 the masks also drop bit 15. For 565 the pixel 0xF81F becomes blue 31, green 0, red 31.
// In the four-byte format the last byte is not part of the colour.
template <class F>
Colour Components(const uint8_t* p) {
    Colour c{};
    if constexpr (F::kCode == pixel::kCode555) {
        const int v = F::LoadRaw(p);
        for (int k = 0; k < 3; ++k)
            c.v[k] = v & kMask555[k];
    } else if constexpr (F::kCode == pixel::kCode565) {
        const int v = F::LoadRaw(p);
        for (int k = 0; k < 3; ++k)
            c.v[k] = v >> kShift565[k] & kMax565[k];
    } else {
        for (int k = 0; k < 3; ++k)
            c.v[k] = p[k];
    }
    return c;
}

// A neighbour past the picture's edge takes the edge's own pixel: reading it as transparent
// black would give every zoomed opaque picture a half-transparent dark last column and row.
const uint8_t* PixelAtEdge(const SurfaceView& s, int x, int y, int bytes) {
    // The clamp needs a width and height of at least 1, which the callers ensure by rejecting an
    // empty source.
    x = std::clamp(x, 0, s.width - 1);
    y = std::clamp(y, 0, s.height - 1);
    return s.Row(y) + static_cast<size_t>(x) * bytes;
}

// The limits are the plane's own, not the picture's: where the plane is smaller, the pixels beyond
// it take the alpha of its last column or row.
int AlphaAtEdge(const PlaneView& p, int x, int y) {
    x = std::clamp(x, 0, p.width - 1);
    y = std::clamp(y, 0, p.height - 1);
    return p.Row(y)[x];
}

// The engine's bilinear sample of four 8-bit taps.
int Bilinear(int fx, int fy, int a, int b, int c, int d) {
    uint8_t out;
    BilinearSample(&out, fx, fy, static_cast<uint8_t>(a), static_cast<uint8_t>(b),
                   static_cast<uint8_t>(c), static_cast<uint8_t>(d));
    return out;
}

// The 565 lerp: ((b - a) f + 255 a + 255) >> 8.
constexpr int Lerp565(int a, int b, int f) {
    // The added 255 makes both ends exact for values 0..255: f = 0 gives a and f = 255 gives b.
    // From 10 to 20 with f = 128 the sum is 1280 + 2550 + 255 = 4085, which shifts down to 15.
    return ((b - a) * f + a * 255 + 255) >> 8;
}
// The 555 lerp on values in place: (a (255 - f) + b f) >> 8.
constexpr int Lerp555(int a, int b, int f) {
    // The weights sum to 255 but the shift divides by 256, so even equal ends lose a little: 31
    // and 31 give 7905 >> 8 = 30. Values in place keep bits below their field as a fraction, which
    // the final blend masks away.
    return (a * (255 - f) + b * f) >> 8;
}

// Blends the upper and the lower pair horizontally by fx, then the two results vertically by fy.
// The taps are clamped to the whole surface, so at the edge of a partial source rectangle they
// read the surface's pixels next to it.
template <class F>
Colour SampleColour(const SurfaceView& src, int px, int py, int fx, int fy) {
    const Colour a = Components<F>(PixelAtEdge(src, px, py, F::kBytes));
    const Colour b = Components<F>(PixelAtEdge(src, px + 1, py, F::kBytes));
    const Colour c = Components<F>(PixelAtEdge(src, px, py + 1, F::kBytes));
    const Colour d = Components<F>(PixelAtEdge(src, px + 1, py + 1, F::kBytes));
    Colour out{};
    for (int k = 0; k < 3; ++k) {
        if constexpr (F::kCode == pixel::kCode555) {
            out.v[k] = Lerp555(Lerp555(a.v[k], b.v[k], fx), Lerp555(c.v[k], d.v[k], fx), fy);
        } else if constexpr (F::kCode == pixel::kCode565) {
            out.v[k] = Lerp565(Lerp565(a.v[k], b.v[k], fx), Lerp565(c.v[k], d.v[k], fx), fy);
        } else {
            out.v[k] = Bilinear(fx, fy, a.v[k], b.v[k], c.v[k], d.v[k]);
        }
    }
    return out;
}

// a is the selected pixel, b its right neighbour, c the one below and d the diagonal one, the same
// order as the colour taps.
struct AlphaTaps {
    int a, b, c, d;
};

AlphaTaps Taps(const PlaneView& alpha, int px, int py) {
    return {AlphaAtEdge(alpha, px, py), AlphaAtEdge(alpha, px + 1, py),
            AlphaAtEdge(alpha, px, py + 1), AlphaAtEdge(alpha, px + 1, py + 1)};
}

// 565 draws a pixel when any of its four taps has alpha; the others need the selected one.
template <class F>
bool Skipped(const AlphaTaps& t) {
    // With taps 0, 255, 0, 0 a 565 pixel is still sampled and blended, while the other formats
    // leave theirs alone. Testing before the colour is sampled saves the four pixel reads.
    if constexpr (F::kCode == pixel::kCode565) {
        return (t.a | t.b | t.c | t.d) == 0;
    } else {
        return t.a == 0;
    }
}

// The 555 format takes the bilinear sample here although its colours use the 555 lerp, since alpha
// is a plain byte and not a field in place.
template <class F>
int SampleAlpha(const AlphaTaps& t, int fx, int fy) {
    if constexpr (F::kCode == pixel::kCode565) {
        return Lerp565(Lerp565(t.a, t.b, fx), Lerp565(t.c, t.d, fx), fy);
    } else {
        return Bilinear(fx, fy, t.a, t.b, t.c, t.d);
    }
}

// --- blending one pixel ------------------------------------------------------------------------

// The colour c over the destination pixel by weight w (0..255).
template <class F>
void BlendPixel(uint8_t* p, const Colour& c, int w) {
    if constexpr (F::kCode == pixel::kCode555) {
        const int d = F::LoadRaw(p);
        int out = 0;
        // The mask after the shift removes fraction bits that would otherwise land in the next
        // lower field. Green 0x3E0 over 0 with w = 128 gives 0x1F0, masked to 0x1E0, which is 15
        // in field units. Bit 15 comes out clear.
        for (int k = 0; k < 3; ++k)
            out |= ((c.v[k] * w + (d & kMask555[k]) * (255 - w)) >> 8) & kMask555[k];
        F::StoreRaw(p, static_cast<uint16_t>(out));
    } else if constexpr (F::kCode == pixel::kCode565) {
        const Colour d = Components<F>(p);
        int out = 0;
        // The lerp between two values within a field's range stays within it, so no mask is needed
        // before the fields are joined.
        for (int k = 0; k < 3; ++k)
            out |= Lerp565(d.v[k], c.v[k], w) << kShift565[k];
        F::StoreRaw(p, static_cast<uint16_t>(out));
    } else {
        // Only the three colour bytes are blended; a fourth byte keeps its value.
        for (int k = 0; k < 3; ++k)
            p[k] = TableBlend(c.v[k], p[k], w);
    }
}

// The colour c scaled by w (0..256) and screen-blended into the destination pixel.
template <class F>
void ScreenPixel(uint8_t* p, const Colour& c, int w) {
    // Weight 256 passes the value through unchanged and 128 halves it.
    const auto scaled = [w](int v) { return std::min(255, (w * v) >> 8); };
    if constexpr (F::kCode == pixel::kCode555) {
        const int d = F::LoadRaw(p);
        int out = 0;
        for (int k = 0; k < 3; ++k) {
            // The component is shifted down first, which also cuts the fraction left by sampling.
            // With dv = 16 and s = 31 the result is 16 + (15 * 31 >> 5) = 30; the sum cannot
            // exceed 31, so nothing carries into the next field.
            const int dv = d >> kShift555[k] & 31, s = scaled(c.v[k] >> kShift555[k]);
            out |= (dv + (((31 - dv) * s) >> 5)) << kShift555[k];
        }
        F::StoreRaw(p, static_cast<uint16_t>(out));
    } else if constexpr (F::kCode == pixel::kCode565) {
        const Colour d = Components<F>(p);
        int out = 0;
        for (int k = 0; k < 3; ++k) {
            const int s = scaled(c.v[k]);
            out |= (d.v[k] + (((kMax565[k] - d.v[k]) * s) >> kScreenShift565[k])) << kShift565[k];
        }
        F::StoreRaw(p, static_cast<uint16_t>(out));
    } else {
        // With a destination of 100 and a scaled source of 200 this is 100 + (155 * 200 >> 8) =
        // 221. The added part is at most the distance to 255, so the byte cannot wrap.
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<uint8_t>(p[k] + (((255 - p[k]) * scaled(c.v[k])) >> 8));
    }
}

// --- the zoom loop -----------------------------------------------------------------------------

// Where a zoomed rectangle lands: the visible destination pixels, how far into the zoomed
// rectangle they start, the 16.16 steps and the source rectangle's corner.
struct ZoomPlacement {
    Rect visible;
    int offsetX = 0, offsetY = 0;
    // A step of 65536 advances one source pixel per destination pixel; 32768 is a picture drawn at
    // double size.
    uint64_t stepX = 0, stepY = 0;
    int srcX = 0, srcY = 0;
};

bool Place(const SurfaceView& dst, int dx, int dy, int zw, int zh, int sw, int sh, int srcX,
           int srcY, ZoomPlacement* z) {
    if (!ClipRect(dx, dy, zw, zh, dst.width, dst.height, &z->visible, &z->offsetX, &z->offsetY)) {
        return false;
    }
    // Rounding the step down keeps every position below the source size, which unclamped readers
    // rely on. For 100 pixels stretched to 300 the step is 21845, and the last position, 299 *
    // 21845, lies in source pixel 99. Both target sizes must be positive, and 64 bits keep the
    // shifted size from overflowing.
    z->stepX = (static_cast<uint64_t>(sw) << 16) / static_cast<uint64_t>(zw);
    z->stepY = (static_cast<uint64_t>(sh) << 16) / static_cast<uint64_t>(zh);
    z->srcX = srcX;
    z->srcY = srcY;
    return true;
}

// The checks both zoomed alpha blits make, in the order of their results, then where the part
// of the source zoomed to zw x zh lands. 0 when there is something to draw.
int PlaceZoomed(const SurfaceView& dst, int dx, int dy, int zw, int zh, const SurfaceView& src,
                const Rect& part, ZoomPlacement* z) {
    if (zw <= 0 || dst.Empty())
        return 1;
    if (zh <= 0 || src.Empty())
        return 2;
    if (!Compatible(dst, src))
        return 3;
    if (src.alpha.Empty())
        return kNoAlphaPlane;
    // Result 3 therefore covers both differing formats and a rectangle with nothing visible.
    return Place(dst, dx, dy, zw, zh, part.w, part.h, part.x, part.y, z) ? 0 : 3;
}

// Calls fn(destination pixel, x, y, source x, source y, fx, fy) for every visible pixel.
template <class F, class Fn>
void ForEachZoomed(const SurfaceView& dst, const ZoomPlacement& z, Fn&& fn) {
    for (int j = 0; j < z.visible.h; ++j) {
        // The position counts from the corner of the unclipped rectangle, so clipping does not
        // shift the picture. Bits 16 and up select the source row and bits 8..15 are the fraction:
        // position 43690 is row 0 with fraction 170.
        const uint64_t posY = static_cast<uint64_t>(z.offsetY + j) * z.stepY;
        const int y = z.visible.y + j;
        const int py = z.srcY + static_cast<int>(posY >> 16),
                  fy = static_cast<int>(posY >> 8 & 0xFF);
        uint8_t* p = At<F>(dst, z.visible.x, y);
        uint64_t posX = static_cast<uint64_t>(z.offsetX) * z.stepX;
        for (int i = 0; i < z.visible.w; ++i, posX += z.stepX, p += F::kBytes) {
            fn(p, z.visible.x + i, y, z.srcX + static_cast<int>(posX >> 16), py,
               static_cast<int>(posX >> 8 & 0xFF), fy);
        }
    }
}

template <class F>
void ZoomAlpha(const SurfaceView& dst, const SurfaceView& src, const ZoomPlacement& z) {
    Blend();  // the bilinear samples read the blend tables
    const PlaneView& plane = dst.alpha;
    ForEachZoomed<F>(dst, z, [&](uint8_t* p, int x, int y, int px, int py, int fx, int fy) {
        const AlphaTaps taps = Taps(src.alpha, px, py);
        if (Skipped<F>(taps))
            return;
        const int a = SampleAlpha<F>(taps, fx, fy);
        BlendPixel<F>(p, SampleColour<F>(src, px, py, fx, fy), a);
        // The destination's plane may be smaller than its surface, so each pixel is tested. The
        // drawn alpha is added and held at 255, as 200 + 100 would wrap a byte.
        if (!plane.Empty() && x < plane.width && y < plane.height) {
            uint8_t& v = plane.Row(y)[x];
            v = static_cast<uint8_t>(std::min(255, v + a));
        }
    });
}

// Draws with the sampled alpha scaled by one overall alpha, either as a normal blend or as a
// screen blend. Unlike the zoomed alpha blit it leaves the destination's alpha plane as it was.
template <class F>
void ZoomBlend(const SurfaceView& dst, const SurfaceView& src, const ZoomPlacement& z, int alpha,
               int screen) {
    Blend();  // the bilinear samples read the blend tables
    const int g = rule::Widen(alpha);
    ForEachZoomed<F>(dst, z, [&](uint8_t* p, int, int, int px, int py, int fx, int fy) {
        const AlphaTaps taps = Taps(src.alpha, px, py);
        if (Skipped<F>(taps))
            return;
        // Both factors are widened, so full alpha on both sides gives exactly 256. An overall
        // alpha of 128 with a sample of 255 gives 129 * 256 >> 8 = 129. The normal blend takes at
        // most 255, hence the limit there, while the screen blend accepts 256.
        const int w = g * rule::Widen(SampleAlpha<F>(taps, fx, fy)) >> 8;
        const Colour c = SampleColour<F>(src, px, py, fx, fy);
        if (screen == 0) {
            BlendPixel<F>(p, c, std::min(w, 255));
        } else {
            ScreenPixel<F>(p, c, w);
        }
    });
}

// At zoom 1024 every fraction is 0, so each sample is its own pixel and alpha: the byte formats'
// blend is then the table blend of whole rows by one weight per pixel.
template <class F>
bool ZoomBlendUnscaled(const SurfaceView& dst, const SurfaceView& src, const ZoomPlacement& z,
                       int alpha) {
    if constexpr (kIs16<F>) {
        return false;
    } else {
        const int px0 = z.srcX + z.offsetX, py0 = z.srcY + z.offsetY;
        // The row path reads alpha without clamping, so the plane has to cover the whole visible
        // part. All refusals come before the first write, which lets the caller run the general
        // loop instead.
        if (z.stepX != 65536 || z.stepY != 65536 || px0 + z.visible.w > src.alpha.width ||
            py0 + z.visible.h > src.alpha.height) {
            return false;
        }
        const RowKernels& k = Kernels();
        const int w = z.visible.w, g = rule::Widen(alpha);
        // The work buffers belong to the thread and are fetched once, since the row width is the
        // same throughout. Fully transparent pixels need no test: their weight is 0, and the table
        // rule then returns the destination.
        uint8_t* weights = Scratch(1, w);
        uint8_t* spread = Scratch(2, static_cast<size_t>(w) * 3);
        for (int j = 0; j < z.visible.h; ++j) {
            uint8_t* d = At<F>(dst, z.visible.x, z.visible.y + j);
            const uint8_t* s = At<F>(src, px0, py0 + j);
            const uint8_t* a = src.alpha.Row(py0 + j) + px0;
            if constexpr (F::kBytes == 4) {
                k.fadeColour4(d, d, s, a, g, w);
            } else {
                // Each pixel's weight is repeated for its three bytes, so the byte blend can run
                // over w * 3 bytes without knowing about pixels.
                k.opacityWeights(weights, a, g, w);
                SpreadWeights3(weights, w, spread);
                k.tableBytes(d, d, s, spread, w * 3);
            }
        }
        return true;
    }
}

// --- stretch and rotate ------------------------------------------------------------------------

bool MaskedAt(const PlaneView& mask, int x, int y) {
    // Only the value 255 protects a pixel. An empty mask, or a position to the right of or below
    // it, protects nothing; the callers pass clipped coordinates, so negative ones do not occur.
    return !mask.Empty() && x < mask.width && y < mask.height && mask.Row(y)[x] == 255;
}

template <class F>
void AddPixel(uint8_t* d, const uint8_t* s) {
    if constexpr (kIs16<F>) {
        // Each field is limited separately, because a sum above its maximum would carry into the
        // neighbouring field.
        const pixel::Fields a = F::Split(F::LoadRaw(d)), b = F::Split(F::LoadRaw(s));
        F::StoreRaw(d, F::Join(pixel::Fields{std::min(F::kRedMax, a.r + b.r),
                                             std::min(F::kGreenMax, a.g + b.g),
                                             std::min(F::kBlueMax, a.b + b.b)}));
    } else {
        // Runs over all bytes of the pixel, so in the four-byte format the last byte is added as
        // well.
        for (int k = 0; k < F::kBytes; ++k)
            d[k] = static_cast<uint8_t>(std::min(255, d[k] + s[k]));
    }
}

// The fractions are ignored and the source is read without clamping, which holds because the steps
// from Place stay inside the whole source picture.
template <class F>
void StretchAdd(const SurfaceView& dst, const SurfaceView& src, const ZoomPlacement& z,
                const PlaneView& mask) {
    ForEachZoomed<F>(dst, z, [&](uint8_t* p, int x, int y, int px, int py, int, int) {
        if (MaskedAt(mask, x, y))
            return;
        AddPixel<F>(p, At<F>(src, px, py));
    });
}

// The result tells which check failed first: 1 for the destination, 2 for the source, 3 for
// formats, sizes or a rectangle clipped away.
int Stretch(const SurfaceView& dst, int dx, int dy, int dw, int dh, const SurfaceView& srcIn,
            const PlaneView& mask) {
    if (dst.Empty())
        return 1;
    if (srcIn.Empty())
        return 2;
    if (!Compatible(dst, srcIn) || dw <= 0 || dh <= 0)
        return 3;
    const SourceSnapshot snapshot(srcIn, dst);
    const SurfaceView& src = snapshot.View();
    ZoomPlacement z;
    if (!Place(dst, dx, dy, dw, dh, src.width, src.height, 0, 0, &z))
        return 3;
    // The picture's twin has no mask.
    const PlaneView noMask;
    const PlaneView& m = dst.format == pixel::kCodeNone ? noMask : mask;
    pixel::Dispatch(dst.format, 0, [&](auto f) {
        StretchAdd<decltype(f)>(dst, src, z, m);
        return 0;
    });
    return 0;
}

// Walks the clipped box and maps each destination pixel back into the source, so the turned
// picture has no holes. Pixels that fall outside the source rectangle, carry the transparent key
// or are masked stay as they are.
template <class F>
void RotatePixels(const SurfaceView& dst, const SurfaceView& src, const Rect& box, int sx, int sy,
                  int w, int h, int64_t cx, int64_t cy, int64_t c, int64_t s,
                  const PlaneView& mask) {
    const int64_t hw = w / 2, hh = h / 2;
    // The source rectangle as far as it lies inside the source surface, in 16.16.
    const int64_t uMin = std::max<int64_t>(0, -int64_t{sx}) << 16;
    // The ranges are half open and relative to the source rectangle. With sx = -10, w = 50 and a
    // surface 30 wide, u runs from 10 up to 40, which are surface columns 0 to 29.
    const int64_t uEnd = std::min<int64_t>(w, int64_t{src.width} - sx) << 16;
    const int64_t vMin = std::max<int64_t>(0, -int64_t{sy}) << 16;
    const int64_t vEnd = std::min<int64_t>(h, int64_t{src.height} - sy) << 16;
    if (uEnd <= uMin || vEnd <= vMin)
        return;
    // This is the inverse rotation about the centre, evaluated once for the box's corner. From
    // there a step right adds (c, -s) to (u, v) and a step down adds (s, c), so the loops only
    // add.
    int64_t rowU = (hw << 16) + (box.x - cx) * c + (box.y - cy) * s;
    int64_t rowV = (hh << 16) + (box.y - cy) * c - (box.x - cx) * s;
    for (int y = box.y; y < box.y + box.h; ++y, rowU += s, rowV += c) {
        int64_t u = rowU, v = rowV;
        uint8_t* p = At<F>(dst, box.x, y);
        for (int x = box.x; x < box.x + box.w; ++x, u += c, v -= s, p += F::kBytes) {
            // Tested before the shift, so the indices below are inside the surface.
            if (u < uMin || u >= uEnd || v < vMin || v >= vEnd)
                continue;
            const uint8_t* q =
                At<F>(src, sx + static_cast<int>(u >> 16), sy + static_cast<int>(v >> 16));
            if (F::IsKey(q, pixel::kTransparentKey) || MaskedAt(mask, x, y))
                continue;
            std::memcpy(p, q, F::kBytes);
        }
    }
}

int Rotate(const SurfaceView& dst, int dx, int dy, const SurfaceView& srcIn, int sx, int sy, int w,
           int h, int angle, float scale, const PlaneView& mask) {
    // Written as a negation so that NaN is refused too. The limit also rules out dividing by zero
    // and keeps the factor k at 256 or less.
    if (!(scale >= 4))
        return 1;
    if (dst.Empty() || srcIn.Empty() || !Compatible(dst, srcIn) || w <= 0 || h <= 0)
        return 1;
    const CMathTable& tables = g_MathTable();
    if (!tables.IsBuilt())
        return 3;
    // A full turn is 1024 units; the mask wraps negative angles as well, so -1 becomes 1023 and
    // the table index stays in range.
    angle &= 1023;
    // The centre is that of the unscaled rectangle at (dx, dy), so scaling grows the picture
    // evenly around it.
    const int64_t cx = int64_t{dx} + w / 2, cy = int64_t{dy} + h / 2;
    const double r = std::max(std::trunc(double{scale} * w / 2 / 1024),
                              std::trunc(double{scale} * h / 2 / 1024));
    // Half the diagonal of a square that holds the scaled picture, so the box is large enough for
    // any angle. A 100 x 50 picture at scale 1024 gives r = 50 and d = 70. The cap keeps an
    // infinite or huge scale within what the conversion can hold.
    const int64_t d = static_cast<int64_t>(std::min(std::sqrt(2 * r * r), 4.0e9));
    // A box that only touches the right or bottom edge passes this test and ends at the empty
    // check below with 0 instead of 2.
    if (cx - d > dst.width || cy - d > dst.height || cx + d < 0 || cy + d < 0)
        return 2;
    const int64_t left = std::max<int64_t>(cx - d, 0), top = std::max<int64_t>(cy - d, 0);
    const int64_t right = std::min<int64_t>(cx + d, dst.width);
    const int64_t bottom = std::min<int64_t>(cy + d, dst.height);
    if (right <= left || bottom <= top)
        return 0;
    const Rect box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                   static_cast<int>(bottom - top)};
    // The mapping's increments in 16.16: k C / 1024 and k S / 1024 with k = 1024 / scale.
    const double k = 1024.0 / scale;
    // The factor 64 is 65536 / 1024, from the table's scale to 16.16. At scale 2048, k is 0.5, and
    // a table entry of 1024 gives 32768: half a source pixel per destination pixel.
    const int64_t c = static_cast<int64_t>(std::floor(k * tables.cos1024[angle] * 64.0));
    const int64_t s = static_cast<int64_t>(std::floor(k * tables.sin1024[angle] * 64.0));
    const SourceSnapshot snapshot(srcIn, dst);
    pixel::Dispatch(dst.format, 0, [&](auto f) {
        RotatePixels<decltype(f)>(dst, snapshot.View(), box, sx, sy, w, h, cx, cy, c, s, mask);
        return 0;
    });
    return 0;
}

}  // namespace

// A zoom of 1024 is natural size: 100 pixels at 1536 become 150. The product is formed in double
// so that it cannot overflow, and the copy of the source is made only once the checks have passed.
int ZoomAlphaBlt(const SurfaceView& dst, int dx, int dy, const SurfaceView& srcIn, int zoom) {
    const int zw = ClampToInt(static_cast<double>(zoom) * srcIn.width / 1024);
    const int zh = ClampToInt(static_cast<double>(zoom) * srcIn.height / 1024);
    ZoomPlacement z;
    const Rect whole{0, 0, srcIn.width, srcIn.height};
    if (const int result = PlaceZoomed(dst, dx, dy, zw, zh, srcIn, whole, &z))
        return result;
    const SourceSnapshot snapshot(srcIn, dst);
    pixel::Dispatch(dst.format, 0, [&](auto f) {
        ZoomAlpha<decltype(f)>(dst, snapshot.View(), z);
        return 0;
    });
    return 0;
}

int ZoomBlendBlt(const SurfaceView& dst, int dx, int dy, const SurfaceView& srcIn, int sx, int sy,
                 int w, int h, int zoom, int alpha, int screen) {
    // An overall alpha outside 1..255 and the 24-bit picture count as success with nothing drawn,
    // before any view is looked at.
    if (dst.format == pixel::kCodeNone || alpha < 1 || alpha > 255)
        return 0;
    // Cut the source rectangle to the surface; a cut at the near end moves the destination by
    // its zoomed length, so what stays visible is drawn where it would have been.
    const float factor = static_cast<float>(zoom) / 1024.0f;
    if (sx < 0) {
        // With sx = -10, w = 50 and a zoom of 2048 the destination moves right by 20 and 40 source
        // columns remain.
        dx = ClampToInt(dx + double{std::trunc(static_cast<float>(-int64_t{sx}) * factor)});
        w = ClampToInt(static_cast<double>(w) + sx);
        sx = 0;
    }
    if (sy < 0) {
        dy = ClampToInt(dy + double{std::trunc(static_cast<float>(-int64_t{sy}) * factor)});
        h = ClampToInt(static_cast<double>(h) + sy);
        sy = 0;
    }
    // A start beyond the far end leaves a width of zero or less; the zoomed width then becomes 0
    // and the placement check answers 1.
    w = ClampToInt(std::min<double>(w, static_cast<double>(srcIn.width) - sx));
    h = ClampToInt(std::min<double>(h, static_cast<double>(srcIn.height) - sy));
    const int zw = w > 0 ? ClampToInt(std::trunc(static_cast<float>(w) * factor)) : 0;
    const int zh = h > 0 ? ClampToInt(std::trunc(static_cast<float>(h) * factor)) : 0;
    ZoomPlacement z;
    if (const int result = PlaceZoomed(dst, dx, dy, zw, zh, srcIn, Rect{sx, sy, w, h}, &z))
        return result;
    const SourceSnapshot snapshot(srcIn, dst);
    const SurfaceView& src = snapshot.View();
    pixel::Dispatch(dst.format, 0, [&](auto f) {
        using F = decltype(f);
        // The row path is tried only for the normal blend; when it declines it has drawn nothing,
        // so no pixel is blended twice.
        if (screen != 0 || !ZoomBlendUnscaled<F>(dst, src, z, alpha)) {
            ZoomBlend<F>(dst, src, z, alpha, screen);
        }
        return 0;
    });
    return 0;
}

int StretchAddBlt(const SurfaceView& dst, int dx, int dy, int dw, int dh, const SurfaceView& src) {
    return Stretch(dst, dx, dy, dw, dh, src, PlaneView{});
}

// For the 24-bit picture the mask is ignored, as Stretch swaps in an empty one.
int StretchAddBltMasked(const SurfaceView& dst, int dx, int dy, int dw, int dh,
                        const SurfaceView& src, const PlaneView& mask) {
    return Stretch(dst, dx, dy, dw, dh, src, mask);
}

int RotateBlt(const SurfaceView& dst, int dx, int dy, const SurfaceView& src, int sx, int sy, int w,
              int h, int angle, float scale) {
    return Rotate(dst, dx, dy, src, sx, sy, w, h, angle, scale, PlaneView{});
}

// Here the mask holds in every format, the 24-bit picture included.
int RotateBltMasked(const SurfaceView& dst, int dx, int dy, const SurfaceView& src, int sx, int sy,
                    int w, int h, int angle, float scale, const PlaneView& mask) {
    return Rotate(dst, dx, dy, src, sx, sy, w, h, angle, scale, mask);
}

}  // namespace blit
