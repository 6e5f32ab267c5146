#include "presentation/glyph_writers.h"

#include <algorithm>

namespace text {

namespace {

using pixel::Fields;
using pixel::Rgb;

template <class F>
constexpr bool kIs16 = F::kBytes == 2;

// The part of the box that lies on the target, on the look's records and, for writers of
// alpha, on the alpha plane (none without a plane); in the cell's coordinates. Empty (w or h 0)
// when nothing does.
template <class Pixel>
Rect Visible(const SurfaceView& target, Point at, const Rect& box, const Look<Pixel>& look,
             bool alpha) {
    int c0 = std::max({box.x, -at.x, look.left});
    int r0 = std::max({box.y, -at.y, look.top});
    int c1 = std::min({box.x + box.w, target.width - at.x, look.left + look.width});
    int r1 = std::min({box.y + box.h, target.height - at.y, look.top + look.height});
    if (alpha) {
        c1 = std::min(c1, target.alpha.width - at.x);
        r1 = std::min(r1, target.alpha.height - at.y);
    }
    if (target.Empty() || c1 <= c0 || r1 <= r0)
        return Rect{};
    return Rect{c0, r0, c1 - c0, r1 - r0};
}

// Calls fn(pixel bytes, alpha byte or null, record) for every visible pixel of the box.
template <class F, class Pixel, class Fn>
void ForEachPixel(const SurfaceView& target, Point at, const Rect& box, const Look<Pixel>& look,
                  bool alpha, Fn&& fn) {
    const Rect v = Visible(target, at, box, look, alpha);
    for (int r = v.y; r < v.y + v.h; ++r) {
        uint8_t* p = target.Row(at.y + r) + static_cast<ptrdiff_t>(at.x + v.x) * F::kBytes;
        uint8_t* a = alpha ? target.alpha.Row(at.y + r) + at.x + v.x : nullptr;
        const Pixel* rec = &look.At(v.x, r);
        for (int c = 0; c < v.w; ++c, p += F::kBytes, ++rec) {
            fn(p, a ? a + c : nullptr, *rec);
        }
    }
}

// Colour fields: 16-bit formats in their own units, the others in bytes.
template <class F>
Fields LoadFields(const uint8_t* p) {
    if constexpr (kIs16<F>) {
        return F::Split(F::LoadRaw(p));
    } else {
        const Rgb c = F::Load(p);
        return Fields{c.r, c.g, c.b};
    }
}

template <class F>
void StoreFields(uint8_t* p, Fields f) {
    if constexpr (kIs16<F>) {
        F::StoreRaw(p, F::Join(f));
    } else {
        F::Store(p, Rgb{static_cast<uint8_t>(f.r), static_cast<uint8_t>(f.g),
                        static_cast<uint8_t>(f.b)});
    }
}

// The fields read back as 8-bit values, as the blending reads a target pixel.
template <class F>
Rgb FieldsToRgb(Fields f) {
    if constexpr (kIs16<F>) {
        return F::Unpack(F::Join(f));
    } else {
        return Rgb{static_cast<uint8_t>(f.r), static_cast<uint8_t>(f.g), static_cast<uint8_t>(f.b)};
    }
}

// The text colour packed by shifts, as fields.
template <class F>
Fields PackedFields(Rgb c) {
    if constexpr (kIs16<F>) {
        return F::Split(F::Pack(c));
    } else {
        return Fields{c.r, c.g, c.b};
    }
}

// The outlined looks' ink and rim colours.
template <class F>
struct OutlineColours {
    Fields ink, rim;

    explicit OutlineColours(Rgb c) {
        if constexpr (kIs16<F>) {
            ink = Fields{c.r * F::kRedMax / 255, c.g * F::kGreenMax / 255, c.b * F::kBlueMax / 255};
            rim = F::Split(F::kCode == pixel::kCode555 ? 0x3DEF : 0x7BEF);
        } else {
            ink = Fields{c.r, c.g, c.b};
            const int grey = F::kCode == pixel::kCode8888 ? 170 : 128;
            rim = Fields{grey, grey, grey};
        }
    }

    // The 2x2 average; `open` is what an open subpixel holds (black unless said otherwise).
    Fields Average(const SmoothPixel& px, Fields open = Fields{}) const {
        const auto mix = [&](int i, int r, int o) {
            return (px.inkCount * i + px.rimCount * r + px.openCount * o) / 4;
        };
        return Fields{mix(ink.r, rim.r, open.r), mix(ink.g, rim.g, open.g),
                      mix(ink.b, rim.b, open.b)};
    }
};

// "Over" blending of coverage a (1..255) onto the pixel and its alpha byte.
template <class F>
void BlendOver(uint8_t* p, uint8_t* alpha, Rgb colour, int a) {
    const int a0 = *alpha;
    const int t = (255 - a) * a0 / 255;
    if (t == 0) {
        // The target does not show through: the text colour exactly.
        F::Store(p, colour);
        *alpha = static_cast<uint8_t>(a);
        return;
    }
    const Rgb d = F::Load(p);
    const int sum = t + a;
    F::Store(p, Rgb{static_cast<uint8_t>((d.r * t + colour.r * a) / sum),
                    static_cast<uint8_t>((d.g * t + colour.g * a) / sum),
                    static_cast<uint8_t>((d.b * t + colour.b * a) / sum)});
    *alpha = static_cast<uint8_t>(sum);
}

int Coverage(const SmoothPixel& px, Kernel kernel) {
    return kernel == Kernel::k16 ? px.s16 * 255 >> 4 : px.s8 * 255 >> 3;
}

template <class Fn>
void ForFormat(const SurfaceView& target, Fn&& fn) {
    pixel::Dispatch(target.format, 0, [&](auto traits) {
        fn(traits);
        return 0;
    });
}

}  // namespace

void WritePlain(const SurfaceView& target, Point at, const Rect& box, const PlainLook& look,
                Rgb colour) {
    ForFormat(target, [&](auto traits) {
        using F = decltype(traits);
        ForEachPixel<F>(target, at, box, look, true,
                        [&](uint8_t* p, uint8_t* a, const PlainPixel& px) {
                            if (px.ink) {
                                F::Store(p, colour);
                                *a = 255;
                            }
                        });
    });
}

void WriteSmooth(const SurfaceView& target, Point at, const Rect& box, const SmoothLook& look,
                 Rgb colour, Kernel kernel) {
    ForFormat(target, [&](auto traits) {
        using F = decltype(traits);
        ForEachPixel<F>(target, at, box, look, true,
                        [&](uint8_t* p, uint8_t* a, const SmoothPixel& px) {
                            if (const int coverage = Coverage(px, kernel))
                                BlendOver<F>(p, a, colour, coverage);
                        });
    });
}

void WriteOutlined(const SurfaceView& target, Point at, const Rect& box, const SmoothLook& look,
                   Rgb colour) {
    ForFormat(target, [&](auto traits) {
        using F = decltype(traits);
        const OutlineColours<F> colours(colour);
        ForEachPixel<F>(target, at, box, look, true,
                        [&](uint8_t* p, uint8_t* a, const SmoothPixel& px) {
                            if (px.rimFlag) {
                                StoreFields<F>(p, colours.Average(px));
                                *a = 255;
                            }
                        });
    });
}

void WriteOutlinedSmooth(const SurfaceView& target, Point at, const Rect& box,
                         const SmoothLook& look, Rgb colour) {
    ForFormat(target, [&](auto traits) {
        using F = decltype(traits);
        const OutlineColours<F> colours(colour);
        ForEachPixel<F>(
            target, at, box, look, true, [&](uint8_t* p, uint8_t* a, const SmoothPixel& px) {
                if (px.rimS8) {
                    BlendOver<F>(p, a, FieldsToRgb<F>(colours.Average(px)), px.rimS8 * 255 >> 3);
                }
            });
    });
}

void WritePlainOpaque(const SurfaceView& target, Point at, const Rect& box, const PlainLook& look,
                      Rgb colour) {
    ForFormat(target, [&](auto traits) {
        using F = decltype(traits);
        ForEachPixel<F>(target, at, box, look, false,
                        [&](uint8_t* p, uint8_t*, const PlainPixel& px) {
                            if (px.ink)
                                F::Store(p, colour);
                        });
    });
}

void WriteRingedOpaque(const SurfaceView& target, Point at, const Rect& box, const PlainLook& look,
                       Rgb colour) {
    ForFormat(target, [&](auto traits) {
        using F = decltype(traits);
        ForEachPixel<F>(target, at, box, look, false,
                        [&](uint8_t* p, uint8_t*, const PlainPixel& px) {
                            if (px.ink) {
                                F::Store(p, colour);
                            } else if (px.ring) {
                                F::Store(p, Rgb{});
                            }
                        });
    });
}

void WriteSmoothOpaque(const SurfaceView& target, Point at, const Rect& box, const SmoothLook& look,
                       Rgb colour, Kernel kernel) {
    ForFormat(target, [&](auto traits) {
        using F = decltype(traits);
        const Fields text = PackedFields<F>(colour);
        const int levels = kernel == Kernel::k16 ? 16 : 8;
        ForEachPixel<F>(
            target, at, box, look, false, [&](uint8_t* p, uint8_t*, const SmoothPixel& px) {
                const int s = kernel == Kernel::k16 ? px.s16 : px.s8;
                if (s == 0)
                    return;
                const Fields d = LoadFields<F>(p);
                const auto mix = [&](int dv, int tv) {
                    return (dv * (levels - s) + tv * s) / levels;
                };
                StoreFields<F>(p, Fields{mix(d.r, text.r), mix(d.g, text.g), mix(d.b, text.b)});
            });
    });
}

void WriteOutlinedSmoothOpaque(const SurfaceView& target, Point at, const Rect& box,
                               const SmoothLook& look, Rgb colour) {
    ForFormat(target, [&](auto traits) {
        using F = decltype(traits);
        const OutlineColours<F> colours(colour);
        ForEachPixel<F>(target, at, box, look, false,
                        [&](uint8_t* p, uint8_t*, const SmoothPixel& px) {
                            // A block of open subpixels only is the target's own pixel again.
                            if (px.openCount != 4)
                                StoreFields<F>(p, colours.Average(px, LoadFields<F>(p)));
                        });
    });
}

}  // namespace text
