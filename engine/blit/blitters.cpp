/*
 * Draws rectangles between surfaces row by row: a call checks its views, limits the area to what
 * the surfaces share, and hands each row to the active kernel for the pixel format. BitBlt sends
 * mode 2 on to InnerAlphaBlt, which shares AlphaBlit and AlphaBlend with BitBltAlpha and differs
 * from it in the weights. BlendBlt at weight 255 becomes an opaque BitBlt for the formats other
 * than the picture. BitBlt and BlendBlt take their rows in the order RowSource gives, since the
 * source may be the destination's own memory.
 */
#include "engine/blit/blitters.h"

#include <algorithm>
#include <cstring>

#include "engine/blit/clip.h"
#include "engine/blit/kernels.h"
#include "engine/blit/row_source.h"
#include "engine/blit/rules.h"
#include "engine/error_log.h"
#include "engine/pixel_format.h"
#include "platform/cpu.h"
#include "velmora_engine/blit_texts.h"

namespace blit {

namespace {

// The picture's code 0 has to count as known, or BlendBlt and MaskBlend would never reach their
// kCodeNone cases.
bool KnownFormat(int format) {
    return pixel::BytesPerPixel(format) > 0;
}

bool Compatible(const SurfaceView& a, const SurfaceView& b) {
    return !a.Empty() && !b.Empty() && a.format == b.format && KnownFormat(a.format);
}

// x counts pixels: at 3 bytes per pixel, x = 10 lands 30 bytes into the row. Nothing is
// bounds-checked, so callers pass clipped coordinates.
uint8_t* At(const SurfaceView& v, int x, int y) {
    return v.Row(y) + static_cast<size_t>(x) * pixel::BytesPerPixel(v.format);
}

void Report(Rect* drawn, const BlitArea& a) {
    if (drawn)
        *drawn = Rect{a.dx, a.dy, a.w, a.h};
}

// The 16-bit kernels compare whole pixels, so the key is first packed into the row's own format.
// The default case steps three bytes at a time and serves the 24-bit formats; a key pixel leaves d
// as it was.
void KeyCopyRow(int format, uint8_t* d, const uint8_t* s, int pixels) {
    const RowKernels& k = Kernels();
    switch (format) {
        case pixel::kCode555:
            return k.keyCopy16(d, s, pixel::Format555::Pack(pixel::kTransparentKey), pixels);
        case pixel::kCode565:
            return k.keyCopy16(d, s, pixel::Format565::Pack(pixel::kTransparentKey), pixels);
        case pixel::kCode8888:
            return k.keyCopy8888(d, s, pixels);
        default:
            for (int p = 0; p < pixels; ++p, d += 3, s += 3) {
                if (!pixel::Format888::IsKey(s, pixel::kTransparentKey))
                    std::memcpy(d, s, 3);
            }
    }
}

// The weights of one alpha blit: 0..256 by source alpha byte for the field blends of the 16-bit
// formats; for the byte blends the alpha itself, or min(255, (g A'(a)) >> 8) under an opacity.
struct AlphaWeights {
    // Sixteen bits wide because a weight can be 256, one more than a byte holds.
    uint16_t field[256];
    // None is -1 and not 256, because a full opacity still changes the byte weights: alpha 100
    // widens to 101, and 256 * 101 >> 8 = 101, while the plain weight is 100.
    int opacity;  // g = A'(opacity), or -1 for none

    static AlphaWeights Plain() {
        AlphaWeights w{};
        for (int a = 0; a < 256; ++a)
            w.field[a] = static_cast<uint16_t>(rule::Widen(a));
        w.opacity = -1;
        return w;
    }

    // Both factors are widened before the product: opacity 127 becomes 128, so alpha 255 (256)
    // gets 128 * 256 >> 8 = 128 and alpha 100 (101) gets 12928 >> 8 = 50.
    static AlphaWeights Scaled(int opacity) {
        AlphaWeights w{};
        w.opacity = rule::Widen(opacity);
        for (int a = 0; a < 256; ++a)
            w.field[a] = static_cast<uint16_t>(w.opacity * rule::Widen(a) >> 8);
        return w;
    }
};

// The per-pixel alpha blend of the clipped area, source and destination distinct.
void AlphaBlend(const SurfaceView& dst, const SurfaceView& src, const BlitArea& area,
                const AlphaWeights& weights) {
    const RowKernels& k = Kernels();
    const bool mmx = platform::HasMmx();
    const int w = area.w;
    uint16_t* fieldRow = reinterpret_cast<uint16_t*>(Scratch(0, w * sizeof(uint16_t)));
    // byteRow and spread need separate slots, since SpreadWeights3 reads the one while filling the
    // other.
    uint8_t* byteRow = Scratch(1, w);
    uint8_t* spread = Scratch(2, static_cast<size_t>(w) * 3);
    for (int i = 0; i < area.h; ++i) {
        uint8_t* d = At(dst, area.dx, area.dy + i);
        const uint8_t* s = At(src, area.sx, area.sy + i);
        // The plane holds one byte per pixel and is addressed in source coordinates, so sx is
        // added without a pixel size.
        const uint8_t* a = src.alpha.Row(area.sy + i) + area.sx;
        // The byte formats' weights: the alpha itself, or scaled under the opacity.
        const auto byteWeights = [&]() -> const uint8_t* {
            if (weights.opacity < 0)
                return a;
            k.opacityWeights(byteRow, a, weights.opacity, w);
            return byteRow;
        };
        switch (dst.format) {
            case pixel::kCode555:
            case pixel::kCode565: {
                // The destination row is passed as both `out` and `a`, the one overlap the kernels
                // allow.
                for (int p = 0; p < w; ++p)
                    fieldRow[p] = weights.field[a[p]];
                (dst.format == pixel::kCode565 ? k.fields565 : k.fields555)(d, d, s, fieldRow, w);
                break;
            }
            case pixel::kCode888:
                // The byte kernels want a weight for each byte, so weights 10, 200 become 10, 10,
                // 10, 200, 200, 200 and the count is w * 3. The 4-byte kernels take one weight per
                // pixel and count pixels.
                SpreadWeights3(byteWeights(), w, spread);
                (mmx ? k.groupBytes : k.tableBytes)(d, d, s, spread, w * 3);
                break;
            case pixel::kCode8888:
                (mmx ? k.groupPixels4 : k.tablePixels4)(d, d, s, byteWeights(), w);
                break;
            case pixel::kCodeNone:
                // The picture's own blend rounds up and is the same with or without the extension.
                for (int p = 0; p < w; ++p) {
                    for (int c = 0; c < 3; ++c) {
                        d[3 * p + c] = rule::PictureAlpha(s[3 * p + c], d[3 * p + c], a[p]);
                    }
                }
                break;
        }
    }
}

// What the two alpha blits share: the checks, the clipping against the destination and the
// part of the source its plane covers, and the blend.
int AlphaBlit(const SurfaceView& dst, int dx, int dy, int w, int h, const SurfaceView& src, int sx,
              int sy, const AlphaWeights& weights, Rect* drawn) {
    if (!Compatible(dst, src))
        return 1;
    // Tested before the alpha plane, so a blit onto itself answers 4 even when the source has no
    // plane.
    if (src.pixels == dst.pixels)
        return 4;
    if (src.alpha.Empty())
        return kNoAlphaPlane;
    BlitArea area;
    // The plane bounds the source side: a source 100 wide with a plane 60 wide is clipped at 60,
    // which keeps AlphaBlend from reading past the end of an alpha row.
    if (!ClipBlit(dx, dy, dst.width, dst.height, sx, sy, std::min(src.width, src.alpha.width),
                  std::min(src.height, src.alpha.height), w, h, &area)) {
        return 1;
    }
    AlphaBlend(dst, src, area, weights);
    Report(drawn, area);
    return 0;
}

}  // namespace

int BitBlt(const SurfaceView& dst, int dx, int dy, int w, int h, const SurfaceView& src, int sx,
           int sy, int mode, Rect* drawn) {
    if (drawn)
        *drawn = Rect{};
    if (!Compatible(dst, src))
        return 1;
    BlitArea area;
    if (!ClipBlit(dx, dy, dst.width, dst.height, sx, sy, src.width, src.height, w, h, &area)) {
        return 1;
    }
    if (mode == kModeAlpha) {
        // The area is already clipped, so the inner call can only cut it down further to the alpha
        // plane. Its answers 1 and 4 become 0 here with the visible rectangle reported; a missing
        // plane alone is passed on, with `drawn` still all 0.
        const int result =
            InnerAlphaBlt(dst, area.dx, area.dy, area.w, area.h, src, area.sx, area.sy);
        if (result == kNoAlphaPlane)
            return result;
        Report(drawn, area);
        return 0;
    }
    Report(drawn, area);
    // The picture refuses to copy onto itself.
    if (dst.format == pixel::kCodeNone && src.pixels == dst.pixels)
        return 0;

    const int bpp = pixel::BytesPerPixel(dst.format);
    const RowSource rows(dst, src, area, bpp);
    // k only counts steps; RowAt gives the row to take. Using k as the row would let an
    // overlapping copy read rows it has already overwritten.
    for (int k = 0; k < area.h; ++k) {
        const int i = rows.RowAt(k);
        uint8_t* d = At(dst, area.dx, area.dy + i);
        // memmove copes with overlap inside a row, so the opaque copy reads the source directly.
        // The keyed copy works pixel by pixel and needs the row from RowSource.
        if (mode == kModeOpaque) {
            std::memmove(d, At(src, area.sx, area.sy + i), static_cast<size_t>(area.w) * bpp);
        } else {
            KeyCopyRow(dst.format, d, rows.Row(i), area.w);
        }
    }
    return 0;
}

int InnerAlphaBlt(const SurfaceView& dst, int dx, int dy, int w, int h, const SurfaceView& src,
                  int sx, int sy, Rect* drawn) {
    if (drawn)
        *drawn = Rect{};
    // Caught ahead of AlphaBlit, where Compatible would turn an unknown format into answer 1. An
    // empty destination passes this test and gets that 1.
    if (!dst.Empty() && !KnownFormat(dst.format)) {
        g_ErrorLog().Print("%s", platform::HasMmx() ? blit_texts::kInnerAlphaMmxOn
                                                    : blit_texts::kInnerAlphaMmxOff);
        return 0;
    }
    return AlphaBlit(dst, dx, dy, w, h, src, sx, sy, AlphaWeights::Plain(), drawn);
}

int BitBltAlpha(const SurfaceView& dst, int dx, int dy, int w, int h, const SurfaceView& src,
                int sx, int sy, int alpha, Rect* drawn) {
    if (drawn)
        *drawn = Rect{};
    // The picture has no opacity blit of its own: it counts as a format this blit cannot draw.
    if (dst.format == pixel::kCodeNone || (!dst.Empty() && !KnownFormat(dst.format))) {
        if (!platform::HasMmx())
            g_ErrorLog().Print("%s", blit_texts::kBitBltAlphaMmxOff);
        return 0;
    }
    return AlphaBlit(dst, dx, dy, w, h, src, sx, sy,
                     AlphaWeights::Scaled(std::clamp(alpha, 0, 255)), drawn);
}

int BlendBlt(const SurfaceView& dst, const SurfaceView& from, int dx, int dy, int w, int h,
             const SurfaceView& to, int sx, int sy, int g, Rect* out, Rect* drawn) {
    if (out)
        *out = Rect{};
    if (drawn)
        *drawn = Rect{};
    g = std::clamp(g, 0, 255);
    const bool picture = dst.format == pixel::kCodeNone;
    if (!picture) {
        // These shortcuts precede the view checks, so g = 0 answers 0 even for empty views, and at
        // g = 255 neither the size nor the format of `from` matters.
        if (g == 0)
            return 0;
        if (g == 255)
            return BitBlt(dst, dx, dy, w, h, to, sx, sy, kModeOpaque, drawn) == 0 ? 0 : 1;
    }
    if (!Compatible(dst, from) || !Compatible(dst, to))
        return 1;
    // `from` is read where the destination is written, so it bounds the destination side.
    BlitArea area;
    if (!ClipBlit(dx, dy, std::min(dst.width, from.width), std::min(dst.height, from.height), sx,
                  sy, to.width, to.height, w, h, &area)) {
        return 1;
    }
    const RowKernels& k = Kernels();
    const bool mmx = platform::HasMmx();
    const int bpp = pixel::BytesPerPixel(dst.format);
    const int rowBytes = area.w * bpp;
    // Only `to` goes through RowSource. `from` is read at the position being written, so when it
    // is the destination itself, `a` and `out` are the same row.
    const RowSource rows(dst, to, area, bpp);
    for (int n = 0; n < area.h; ++n) {
        const int i = rows.RowAt(n);
        uint8_t* d = At(dst, area.dx, area.dy + i);
        const uint8_t* a = At(from, area.dx, area.dy + i);
        const uint8_t* b = rows.Row(i);
        switch (dst.format) {
            case pixel::kCode555:
            // At g = 127 the weights are 127 and 129 with the extension, 128 and 128 without. A
            // 6-bit field going from 0 to 32 then gives 4064 >> 8 = 15 or 4096 >> 8 = 16. g is 1
            // to 254 here, so g + 1 stays in range.
            case pixel::kCode565: {
                // The two forms differ: weights g and 256 - g, or g + 1 and 255 - g.
                const int weight = mmx ? g : g + 1;
                (dst.format == pixel::kCode565 ? k.fieldsConst565 : k.fieldsConst555)(
                    d, a, b, weight, area.w);
                break;
            }
            // A constant weight needs no spreading, so the count is in bytes and the fourth byte
            // of a 4-byte pixel is blended like the rest.
            case pixel::kCode888:
            case pixel::kCode8888:
                (mmx ? k.mulConst : k.tableConst)(d, a, b, g, rowBytes);
                break;
            // The picture skipped the shortcuts above, so g can be 0 or 255 here. mulConst is not
            // exact at these ends: at g = 0 a byte of 200 would become 255 * 200 >> 8 = 199, hence
            // the copy.
            case pixel::kCodeNone:
                // The picture's extension form keeps `from` at 0 and takes `to` at 255 exactly.
                if (mmx && (g == 0 || g == 255)) {
                    std::memmove(d, g == 0 ? a : b, rowBytes);
                } else {
                    (mmx ? k.mulConst : k.tableConst)(d, a, b, g, rowBytes);
                }
                break;
        }
    }
    if (out)
        *out = Rect{area.dx, area.dy, area.w, area.h};
    Report(drawn, area);
    return 0;
}

int MaskBlend(const SurfaceView& dst, const SurfaceView& from, const SurfaceView& to,
              const PlaneView& weights, Rect* drawn) {
    if (drawn)
        *drawn = Rect{};
    if (!Compatible(dst, from) || !Compatible(dst, to))
        return 1;
    const int w = std::min({dst.width, from.width, to.width});
    const int h = std::min({dst.height, from.height, to.height});
    // A larger map is accepted and its top left part used; a smaller one is refused outright, not
    // clipped to.
    if (weights.Empty() || weights.width < w || weights.height < h)
        return 2;
    const RowKernels& k = Kernels();
    const bool mmx = platform::HasMmx();
    uint16_t* fieldRow = reinterpret_cast<uint16_t*>(Scratch(0, w * sizeof(uint16_t)));
    uint8_t* spread = Scratch(2, static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        uint8_t* d = dst.Row(y);
        const uint8_t* a = from.Row(y);
        const uint8_t* b = to.Row(y);
        const uint8_t* m = weights.Row(y);
        switch (dst.format) {
            case pixel::kCode555:
            case pixel::kCode565:
                // Widening takes 255 to 256, so a full weight yields b exactly: (b * 256 + a * 0)
                // >> 8.
                for (int p = 0; p < w; ++p)
                    fieldRow[p] = static_cast<uint16_t>(rule::Widen(m[p]));
                (dst.format == pixel::kCode565 ? k.fields565 : k.fields555)(d, a, b, fieldRow, w);
                break;
            // Unlike AlphaBlend, the extension form uses mulBytes, which makes no exception for
            // groups of all 0 or all 255: at weight 0 a byte of 200 comes out as 199.
            case pixel::kCode888:
            case pixel::kCodeNone:
                SpreadWeights3(m, w, spread);
                (mmx ? k.mulBytes : k.tableBytes)(d, a, b, spread, w * 3);
                break;
            case pixel::kCode8888:
                (mmx ? k.mulPixels4 : k.tablePixels4)(d, a, b, m, w);
                break;
        }
    }
    if (drawn)
        *drawn = Rect{0, 0, dst.width, dst.height};
    return 0;
}

}  // namespace blit
