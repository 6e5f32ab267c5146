/*
 * Draws straight into surfaces of several pixel formats: lightened lines, tints, screen and keyed
 * blits, inversion, noise and grey planes. The public functions reject empty surfaces and limit
 * the work to the visible part, then pixel::Dispatch picks the template for the surface's format;
 * the pixel loops rely on that clipping and check no bounds. Functions with a drawn parameter
 * clear it first and set it only once pixels have been processed. Noise carries its generator
 * state from call to call in one variable shared by all surfaces.
 */
#include "engine/blit/pixel_ops.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/blit/blend_tables.h"
#include "engine/blit/clip.h"
#include "engine/blit/row_source.h"
#include "engine/blit/rules.h"
#include "engine/error_log.h"
#include "engine/pixel_format.h"
#include "velmora_engine/blit_texts.h"

namespace blit {

namespace {

using pixel::Fields;
using pixel::Rgb;

template <class F>
constexpr bool kIs16 = F::kBytes == 2;
// The picture is the surface whose format code is kCodeNone. LightLine reads its protection plane
// by another rule, and Noise and DrawPlaneGrey leave it untouched.
template <class F>
constexpr bool kIsPicture = F::kCode == pixel::kCodeNone;

// Nothing is checked here, so x and y must already be clipped to the surface.
template <class F>
uint8_t* At(const SurfaceView& v, int x, int y) {
    return v.Row(y) + static_cast<size_t>(x) * F::kBytes;
}

void Report(Rect* drawn, int x, int y, int w, int h) {
    if (drawn)
        *drawn = Rect{x, y, w, h};
}

// --- lines -------------------------------------------------------------------------------------

int Outcode(int64_t x, int64_t y, int64_t xmax, int64_t ymax) {
    // One bit per edge: 1 left, 2 right, 4 top, 8 bottom, with xmax and ymax still inside. On a
    // 640 by 480 surface the point (-5, 700) gets 1 | 8 = 9.
    int code = 0;
    if (x < 0) {
        code |= 1;
    } else if (x > xmax) {
        code |= 2;
    }
    if (y < 0) {
        code |= 4;
    } else if (y > ymax) {
        code |= 8;
    }
    return code;
}

// Moves the end whose outcode is `code` onto the first edge it names (left, right, top, bottom)
// where the line crosses within the other axis's range. Products need more than 64 bits for lines
// whose ends lie far outside, so they are taken in 128.
bool ClipLineEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int code, int64_t xmax,
                  int64_t ymax, int64_t* x, int64_t* y) {
    // Gives the y at which the line meets the column x = e. The divisor cannot be zero: ClipLine
    // has already rejected lines with both ends beyond the same edge, so the two x differ. The
    // same holds for crossY and rows.
    const auto crossX = [&](int64_t e) {
        return static_cast<int64_t>(y0 + static_cast<__int128>(y1 - y0) * (e - x0) / (x1 - x0));
    };
    const auto crossY = [&](int64_t e) {
        return static_cast<int64_t>(x0 + static_cast<__int128>(x1 - x0) * (e - y0) / (y1 - y0));
    };
    // An end beyond a corner names two edges, and the first may be crossed outside the surface.
    // From (-10, -20) to (30, 20) the left edge is met at y = -10, which is refused, then the top
    // edge at x = 10, which is taken. If no edge qualifies, the line misses the surface.
    for (int bit : {1, 2, 4, 8}) {
        if (!(code & bit))
            continue;
        if (bit <= 2) {
            const int64_t e = bit == 1 ? 0 : xmax;
            const int64_t ny = crossX(e);
            if (ny >= 0 && ny <= ymax) {
                *x = e, *y = ny;
                return true;
            }
        } else {
            const int64_t e = bit == 4 ? 0 : ymax;
            const int64_t nx = crossY(e);
            if (nx >= 0 && nx <= xmax) {
                *x = nx, *y = e;
                return true;
            }
        }
    }
    return false;
}

template <class F>
void Lighten(uint8_t* p, int level) {
    if constexpr (kIs16<F>) {
        Fields f = F::Split(F::LoadRaw(p));
        if constexpr (F::kCode == pixel::kCode555) {
            // Each field moves toward its maximum.
            const auto up = [level](int v) { return (v * (256 - level) + 31 * level) >> 8; };
            // Level 0 leaves a field as it is, while level 255 takes 0 only to 31 * 255 >> 8 = 30.
            f = Fields{up(f.r), up(f.g), up(f.b)};
        } else {
            // Here the level is added and capped instead. Levels below 4 change nothing, and 4 to
            // 7 raise green alone.
            f = Fields{std::min(31, f.r + (level >> 3)), std::min(63, f.g + (level >> 2)),
                       std::min(31, f.b + (level >> 3))};
        }
        F::StoreRaw(p, F::Join(f));
    } else {
        // level + c - floor(c level / 255): a screen blend with white, through the tables.
        const BlendTables& t = Blend();
        // In 8888 the fourth byte is lightened too, whereas TintRect leaves it alone.
        const int bytes = F::kCode == pixel::kCode8888 ? 4 : 3;
        for (int k = 0; k < bytes; ++k)
            p[k] = static_cast<uint8_t>(t.mul[255][level] + t.comp[p[k]][level]);
    }
}

template <class F>
int LightLine(const SurfaceView& dst, int x0, int y0, int x1, int y1, int level,
              const PlaneView& protect) {
    // A line wholly outside counts as success. The slope is taken afresh from the clipped, rounded
    // ends, so a clipped line can differ by a pixel from the same line on a larger surface.
    if (ClipLine(dst.width, dst.height, &x0, &y0, &x1, &y1) < 0)
        return 0;
    // Lighten uses the level as a table index and as a weight, so it must lie in 0..255.
    level = std::clamp(level, 0, 255);
    // The picture protects only fully opaque pixels; surfaces protect any covered pixel.
    const auto protectedAt = [&](int x, int y) {
        // The plane may be smaller than the surface; pixels beyond it are unprotected. Clipping
        // has already ruled out negative coordinates.
        if (protect.Empty() || x >= protect.width || y >= protect.height)
            return false;
        const uint8_t v = protect.Row(y)[x];
        return kIsPicture<F> ? v == 255 : v != 0;
    };
    const int adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
    const int stepX = x1 >= x0 ? 1 : -1, stepY = y1 >= y0 ? 1 : -1;
    const bool alongX = adx >= ady;
    const int d = alongX ? adx : ady, e = alongX ? ady : adx;
    // Integer line stepping with the error doubled to avoid halves. From (0, 0) to (4, 1), d = 4
    // and e = 1: the error goes -4, -2, 0, so y steps after the second pixel and x = 2..4 lie on
    // row 1. The loop runs d + 1 times to include both ends, and a line of one point draws one
    // pixel.
    int x = x0, y = y0, error = -d;
    for (int i = 0; i <= d; ++i) {
        if (!protectedAt(x, y))
            Lighten<F>(At<F>(dst, x, y), level);
        error += 2 * e;
        if (alongX) {
            if (error >= 0)
                y += stepY, error -= 2 * d;
            x += stepX;
        } else {
            if (error >= 0)
                x += stepX, error -= 2 * d;
            y += stepY;
        }
    }
    return 0;
}

// --- tints -------------------------------------------------------------------------------------

template <class F>
void TintRect(const SurfaceView& dst, const Rect& r, int a, Rgb colour) {
    if constexpr (kIs16<F>) {
        // The colour is reduced to the format's fields first and blended at that precision. As a
        // stops at 255, a trace of the old pixel always has weight: 31 over 0 gives 31 * 255 >> 8
        // = 30.
        const Fields c = F::Split(F::Pack(colour));
        const auto tint = [a](int cv, int dv) { return (cv * a + dv * (256 - a)) >> 8; };
        for (int y = r.y; y < r.y + r.h; ++y) {
            uint8_t* p = At<F>(dst, r.x, y);
            for (int x = 0; x < r.w; ++x, p += 2) {
                const Fields d = F::Split(F::LoadRaw(p));
                F::StoreRaw(p, F::Join(Fields{tint(c.r, d.r), tint(c.g, d.g), tint(c.b, d.b)}));
            }
        }
    } else {
        // One table per colour byte: T(colour, pixel, a) for every pixel value.
        uint8_t lut[3][256];
        // Pixel bytes lie in the order blue, green, red. The table costs 768 blends up front and
        // leaves one lookup per byte.
        const uint8_t bgr[3] = {colour.b, colour.g, colour.r};
        for (int k = 0; k < 3; ++k) {
            for (int v = 0; v < 256; ++v)
                lut[k][v] = TableBlend(bgr[k], v, a);
        }
        for (int y = r.y; y < r.y + r.h; ++y) {
            uint8_t* p = At<F>(dst, r.x, y);
            for (int x = 0; x < r.w; ++x, p += F::kBytes) {
                // Only three bytes are written, so the fourth byte of 8888 survives.
                p[0] = lut[0][p[0]], p[1] = lut[1][p[1]], p[2] = lut[2][p[2]];
            }
        }
    }
}

// --- keyed blits -------------------------------------------------------------------------------

// Calls fn(destination pixel, source pixel) for every pixel of the area whose source is not the
// transparent key, in an order safe for a source that is the destination's own memory.
template <class F, class Fn>
void ForEachKeyedPixel(const SurfaceView& dst, const SurfaceView& src, const BlitArea& area,
                       Fn&& fn) {
    const RowSource rows(dst, src, area, F::kBytes);
    for (int k = 0; k < area.h; ++k) {
        // k counts steps and i is the row visited at that step. Both pointers come from the same
        // i, so the order of visits never shifts a row.
        const int i = rows.RowAt(k);
        uint8_t* d = At<F>(dst, area.dx, area.dy + i);
        const uint8_t* s = rows.Row(i);
        for (int x = 0; x < area.w; ++x, d += F::kBytes, s += F::kBytes) {
            if (!F::IsKey(s, pixel::kTransparentKey))
                fn(d, s);
        }
    }
}

template <class F>
void ScreenRows(const SurfaceView& dst, const SurfaceView& src, const BlitArea& area) {
    ForEachKeyedPixel<F>(dst, src, area, [](uint8_t* d, const uint8_t* s) {
        if constexpr (kIs16<F>) {
            const Fields sf = F::Split(F::LoadRaw(s)), df = F::Split(F::LoadRaw(d));
            // A field of `bits` bits: d + (s (max - d)) >> bits.
            const auto screen = [](int sv, int dv, int bits) {
                // The shift divides by one more than the maximum, so the result never overflows
                // the field but can fall short: with 5 bits, 31 over 0 gives 31 * 31 >> 5 = 30.
                return dv + ((sv * ((1 << bits) - 1 - dv)) >> bits);
            };
            F::StoreRaw(d, F::Join(Fields{screen(sf.r, df.r, 5), screen(sf.g, df.g, F::kGreenBits),
                                          screen(sf.b, df.b, 5)}));
        } else {
            // Covers every byte of the pixel, so in 8888 the fourth is screened like a colour.
            for (int c = 0; c < F::kBytes; ++c)
                d[c] = static_cast<uint8_t>(d[c] + ((s[c] * (255 - d[c])) >> 8));
        }
    });
}

template <class F>
void RecolorRows(const SurfaceView& dst, const SurfaceView& src, const BlitArea& area, Rgb colour) {
    ForEachKeyedPixel<F>(dst, src, area, [colour](uint8_t* d, const uint8_t* s) {
        // Transparent pixels were dropped before this call, so only the second key is left to
        // test. Other pixels are copied whole, the fourth byte of 8888 included.
        if (F::IsKey(s, pixel::kRecolorKey)) {
            F::Store(d, colour);
        } else {
            std::memcpy(d, s, F::kBytes);
        }
    });
}

// --- whole-surface operations ------------------------------------------------------------------

template <class F>
void InvertAll(const SurfaceView& dst) {
    for (int y = 0; y < dst.height; ++y) {
        uint8_t* p = dst.Row(y);
        if constexpr (F::kCode == pixel::kCode555) {
            // The mask keeps the 15 colour bits and clears the top bit.
            for (int x = 0; x < dst.width; ++x, p += 2)
                F::StoreRaw(p, static_cast<uint16_t>(~F::LoadRaw(p) & 0x7FFF));
        } else if constexpr (F::kCode == pixel::kCode565) {
            for (int x = 0; x < dst.width; ++x, p += 2)
                F::StoreRaw(p, static_cast<uint16_t>(~F::LoadRaw(p)));
        } else if constexpr (F::kCode == pixel::kCode8888) {
            for (int x = 0; x < dst.width; ++x, p += 4) {
                // The fourth byte is set to 0, not inverted, so inverting twice does not bring it
                // back.
                p[0] = ~p[0], p[1] = ~p[1], p[2] = ~p[2], p[3] = 0;
            }
        } else {
            // The remaining formats are taken as three bytes a pixel.
            for (int x = 0; x < dst.width * 3; ++x)
                p[x] = static_cast<uint8_t>(~p[x]);
        }
    }
}

// A grey of level v; the fourth byte of 8888 is left to the caller.
template <class F>
void StoreGrey(uint8_t* p, int v) {
    if constexpr (kIs16<F>) {
        F::Store(p, Rgb{static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)});
    } else {
        p[0] = p[1] = p[2] = static_cast<uint8_t>(v);
    }
}

// NoiseState and SetNoiseState expose this value, so a caller can save it and replay the same
// noise over an area of the same size.
uint32_t g_noiseState = 1;

template <class F>
void NoiseRows(const SurfaceView& dst, const Rect& r) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint8_t* p = At<F>(dst, r.x, y);
        uint32_t state = g_noiseState;
        // Each random value fills two neighbouring pixels. An odd last column is left unchanged,
        // and an area one pixel wide draws nothing and does not advance the state.
        for (int x = 0; x + 1 < r.w; x += 2, p += 2 * F::kBytes) {
            state = state * 1103515245u + 12345u;
            // The level comes from bits 16 to 23, since the lowest bits of such a generator repeat
            // after short periods. State 1 becomes 1103527590, which gives level 198.
            const int level = static_cast<int>(state >> 16 & 0xFF);
            for (uint8_t* q : {p, p + F::kBytes}) {
                StoreGrey<F>(q, level);
                if constexpr (F::kCode == pixel::kCode8888)
                    q[3] = 0;
            }
        }
        // Stored after each row so that the next row continues the sequence instead of repeating
        // it.
        g_noiseState = state;
    }
}

}  // namespace

// Returns 0 when both ends are already inside, 1 when an end was moved, and -1 when nothing is
// visible. The coordinates are written only in the case of 1.
int ClipLine(int width, int height, int* x0, int* y0, int* x1, int* y1) {
    const int64_t xmax = int64_t{width} - 1, ymax = int64_t{height} - 1;
    if (xmax < 0 || ymax < 0)
        return -1;
    const int c0 = Outcode(*x0, *y0, xmax, ymax), c1 = Outcode(*x1, *y1, xmax, ymax);
    if ((c0 | c1) == 0)
        return 0;
    // Both ends lie beyond the same edge, so the line cannot cross the surface.
    if (c0 & c1)
        return -1;
    // Both crossings are computed from the original ends, so the rounding of the first does not
    // bend the second.
    int64_t nx0 = *x0, ny0 = *y0, nx1 = *x1, ny1 = *y1;
    if (c0 && !ClipLineEdge(*x0, *y0, *x1, *y1, c0, xmax, ymax, &nx0, &ny0))
        return -1;
    if (c1 && !ClipLineEdge(*x0, *y0, *x1, *y1, c1, xmax, ymax, &nx1, &ny1))
        return -1;
    *x0 = static_cast<int>(nx0), *y0 = static_cast<int>(ny0);
    *x1 = static_cast<int>(nx1), *y1 = static_cast<int>(ny1);
    return 1;
}

// The surface's own alpha plane serves as the protection mask.
int DrawLightLine(const SurfaceView& dst, int x0, int y0, int x1, int y1, int level) {
    return DrawLightLineMasked(dst, x0, y0, x1, y1, level, dst.alpha);
}

int DrawLightLineMasked(const SurfaceView& dst, int x0, int y0, int x1, int y1, int level,
                        const PlaneView& mask) {
    if (dst.Empty())
        return 1;
    // Only the type of f matters: it selects the template for the format.
    return pixel::Dispatch(dst.format, 0, [&](auto f) {
        return LightLine<decltype(f)>(dst, x0, y0, x1, y1, level, mask);
    });
}

int FillAlpha(const SurfaceView& dst, int a, int r, int g, int b) {
    if (dst.Empty())
        return 1;
    // A surface that is not empty always leaves a visible rectangle, so the result needs no check.
    FillRectAlpha(dst, 0, 0, dst.width, dst.height, a, r, g, b);
    return 0;
}

int FillRectAlpha(const SurfaceView& dst, int x, int y, int w, int h, int a, int r, int g, int b,
                  Rect* drawn) {
    if (drawn)
        *drawn = Rect{};
    Rect visible;
    if (dst.Empty() || !ClipRect(x, y, w, h, dst.width, dst.height, &visible))
        return 1;
    const Rgb colour{static_cast<uint8_t>(std::clamp(r, 0, 255)),
                     static_cast<uint8_t>(std::clamp(g, 0, 255)),
                     static_cast<uint8_t>(std::clamp(b, 0, 255))};
    // Keeps 256 - a positive in the 16-bit blend and a within the range of the table rule.
    a = std::clamp(a, 0, 255);
    pixel::Dispatch(dst.format, 0, [&](auto f) {
        TintRect<decltype(f)>(dst, visible, a, colour);
        return 0;
    });
    if (drawn)
        *drawn = visible;
    return 0;
}

// Returns 1 for an empty destination, 2 for an empty source, and 3 when the formats differ or
// clipping leaves nothing.
int ScreenBlt(const SurfaceView& dst, int dx, int dy, int w, int h, const SurfaceView& src, int sx,
              int sy, Rect* drawn) {
    if (drawn)
        *drawn = Rect{};
    if (dst.Empty())
        return 1;
    if (src.Empty())
        return 2;
    BlitArea area;
    if (src.format != dst.format ||
        !ClipBlit(dx, dy, dst.width, dst.height, sx, sy, src.width, src.height, w, h, &area)) {
        return 3;
    }
    pixel::Dispatch(dst.format, 0, [&](auto f) {
        ScreenRows<decltype(f)>(dst, src, area);
        return 0;
    });
    Report(drawn, area.dx, area.dy, area.w, area.h);
    return 0;
}

int KeyRecolorBlt(const SurfaceView& dst, int dx, int dy, int w, int h, const SurfaceView& src,
                  int sx, int sy, int r, int g, int b, Rect* drawn) {
    if (drawn)
        *drawn = Rect{};
    if (dst.Empty() || src.Empty() || src.format != dst.format)
        return 1;
    BlitArea area;
    if (!ClipBlit(dx, dy, dst.width, dst.height, sx, sy, src.width, src.height, w, h, &area)) {
        return 1;
    }
    // A picture recoloured onto its own pixels is left as it is and still reports success, with
    // drawn empty. The test follows clipping, so an area out of view returns 1 even then.
    if (dst.format == pixel::kCodeNone && src.pixels == dst.pixels)
        return 0;
    const Rgb colour{static_cast<uint8_t>(std::clamp(r, 0, 255)),
                     static_cast<uint8_t>(std::clamp(g, 0, 255)),
                     static_cast<uint8_t>(std::clamp(b, 0, 255))};
    pixel::Dispatch(dst.format, 0, [&](auto f) {
        RecolorRows<decltype(f)>(dst, src, area, colour);
        return 0;
    });
    Report(drawn, area.dx, area.dy, area.w, area.h);
    return 0;
}

void Invert(const SurfaceView& dst) {
    if (dst.Empty())
        return;
    pixel::Dispatch(dst.format, 0, [&](auto f) {
        InvertAll<decltype(f)>(dst);
        return 0;
    });
}

int Noise(const SurfaceView& dst, int x, int y, int w, int h) {
    // The order of these checks decides the result: a picture returns 0 even when empty, and an
    // unknown format is logged before emptiness is looked at.
    if (dst.format == pixel::kCodeNone)
        return 0;
    if (pixel::BytesPerPixel(dst.format) == 0) {
        g_ErrorLog().Print(blit_texts::kNoiseUnknownFormat, dst.format);
        return 0;
    }
    if (dst.Empty())
        return 1;
    Rect visible;
    // An area out of view is a success here, while FillRectAlpha returns 1 for it.
    if (!ClipRect(x, y, w, h, dst.width, dst.height, &visible))
        return 0;
    return pixel::Dispatch(dst.format, 0, [&](auto f) {
        NoiseRows<decltype(f)>(dst, visible);
        return 0;
    });
}

uint32_t NoiseState() {
    return g_noiseState;
}
void SetNoiseState(uint32_t state) {
    g_noiseState = state;
}

int DrawPlaneGrey(const SurfaceView& dst, int x, int y, int w, int h, const PlaneView& plane,
                  int sx, int sy, Rect* drawn) {
    if (drawn)
        *drawn = Rect{};
    if (dst.format == pixel::kCodeNone)
        return 0;
    if (dst.Empty() || plane.Empty())
        return 1;
    BlitArea area;
    if (!ClipBlit(x, y, dst.width, dst.height, sx, sy, plane.width, plane.height, w, h, &area)) {
        return 1;
    }
    pixel::Dispatch(dst.format, 0, [&](auto f) {
        using F = decltype(f);
        for (int i = 0; i < area.h; ++i) {
            uint8_t* p = At<F>(dst, area.dx, area.dy + i);
            // The plane holds one byte per pixel, so the column is added without scaling.
            const uint8_t* v = plane.Row(area.sy + i) + area.sx;
            // StoreGrey leaves the fourth byte of 8888 as it was, whereas NoiseRows sets it to 0.
            for (int k = 0; k < area.w; ++k, p += F::kBytes)
                StoreGrey<F>(p, v[k]);
        }
        return 0;
    });
    Report(drawn, area.dx, area.dy, area.w, area.h);
    return 0;
}

}  // namespace blit
