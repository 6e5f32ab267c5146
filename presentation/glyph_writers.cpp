#include "presentation/glyph_writers.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Truncating division of n <= 255 x 255 by d in 1..255, through the reciprocal ceil(2^32 / d):
// exact over that range (the error n (m d - 2^32) / 2^32 stays below 1 / d), and several times
// faster than the divide instruction in the blending loop.
struct Reciprocals {
    uint64_t of[256] = {};
    constexpr Reciprocals() {
        for (uint64_t d = 1; d < 256; ++d)
            of[d] = ((uint64_t{1} << 32) + d - 1) / d;
    }
};
constexpr Reciprocals kReciprocals;

inline int Divide(int n, int d) {
    return static_cast<int>((static_cast<uint64_t>(n) * kReciprocals.of[d]) >> 32);
}

// "Over" blending of coverage a (1..255) onto the pixel and its alpha byte; t = 0 gives the
// text colour exactly.
template <class F>
inline void BlendOver(uint8_t* p, uint8_t* alpha, Rgb colour, int a) {
    const int t = Divide((255 - a) * *alpha, 255);
    const int sum = t + a;
    const uint64_t reciprocal = kReciprocals.of[sum];
    const Rgb d = F::Load(p);
    const auto mix = [&](int dv, int tv) {
        return static_cast<uint8_t>((static_cast<uint64_t>(dv * t + tv * a) * reciprocal) >> 32);
    };
    F::Store(p, Rgb{mix(d.r, colour.r), mix(d.g, colour.g), mix(d.b, colour.b)});
    *alpha = static_cast<uint8_t>(sum);
}

// BlendOver of 8888 pixels four or eight at a time, the quotients in single floats, which give the
// integer division's results exactly here: a quotient q = n / d is a mean of bytes (below 256)
// and, unless it is a whole number, at least 1 / d >= 1 / 255 below the next one. n times the
// rounded reciprocal of d is within 5e-5 of q, so adding 1 / 1024 before truncating lifts a
// whole q that came out just below itself and no other.
// Coverage 0 leaves a pixel as it is (t is the target's alpha then, and over alpha 0, where
// t + a is 0, the divisor is made 1 with t 1, which gives the target's colour back). Returns the
// pixels done; the rest of the row is left to the caller.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMORA_TEXT_AVX2 __attribute__((target("avx2")))

// Eight pixels at a time from pixel `c` on; the first pixel not done.
VELMORA_TEXT_AVX2 int BlendGroups8(uint8_t* p, uint8_t* alpha, const uint8_t* coverage, int c,
                                   int count, const Rgb& colour) {
    const __m256 one = _mm256_set1_ps(1.0f), nudge = _mm256_set1_ps(1.0f / 1024);
    const __m128i k255 = _mm_set1_epi16(255), k32897 = _mm_set1_epi16(static_cast<short>(32897));
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256 textB = _mm256_set1_ps(colour.b), textG = _mm256_set1_ps(colour.g),
                 textR = _mm256_set1_ps(colour.r);
    const __m256i textPixel = _mm256_set1_epi32(colour.r << 16 | colour.g << 8 | colour.b);
    for (; c + 8 <= count; c += 8) {
        uint64_t a8, a08;
        std::memcpy(&a8, coverage + c, 8);
        if (a8 == 0)
            continue;
        std::memcpy(&a08, alpha + c, 8);
        uint8_t* px = p + static_cast<ptrdiff_t>(c) * 4;
        if (a08 == 0) {
            // Over a transparent target (a message drawn into its cleared surface) t is 0:
            // covered pixels take the text colour, alpha their coverage.
            const __m256i covered = _mm256_cmpgt_epi32(
                _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<int64_t>(a8))),
                _mm256_setzero_si256());
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(px),
                                _mm256_blendv_epi8(d, textPixel, covered));
            std::memcpy(alpha + c, &a8, 8);
            continue;
        }
        const __m128i a16 = _mm_cvtepu8_epi16(_mm_cvtsi64_si128(static_cast<int64_t>(a8)));
        const __m128i a016 = _mm_cvtepu8_epi16(_mm_cvtsi64_si128(static_cast<int64_t>(a08)));
        const __m128i t16 = _mm_srli_epi16(
            _mm_mulhi_epu16(_mm_mullo_epi16(_mm_sub_epi16(k255, a16), a016), k32897), 7);
        const __m128i sum16 = _mm_add_epi16(t16, a16);
        const __m128i empty16 =
            _mm_and_si128(_mm_cmpeq_epi16(sum16, _mm_setzero_si128()), _mm_set1_epi16(1));
        const __m256 a = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(a16));
        const __m256 t = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_add_epi16(t16, empty16)));
        const __m256 reciprocal = _mm256_div_ps(
            one, _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_add_epi16(sum16, empty16))));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px));
        const auto mix = [&](int shift, __m256 text) VELMORA_TEXT_AVX2 {
            const __m256 dv =
                _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(d, shift), byte));
            const __m256 n = _mm256_add_ps(_mm256_mul_ps(dv, t), _mm256_mul_ps(text, a));
            return _mm256_slli_epi32(
                _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(n, reciprocal), nudge)), shift);
        };
        const __m256i out =
            _mm256_or_si256(_mm256_or_si256(mix(0, textB), mix(8, textG)), mix(16, textR));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(px), out);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(alpha + c), _mm_packus_epi16(sum16, sum16));
    }
    return c;
}

bool ProcessorHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Four pixels at a time from pixel `c` on; the first pixel not done.
int BlendGroups4(uint8_t* p, uint8_t* alpha, const uint8_t* coverage, int c, int count,
                 const Rgb& colour) {
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1.0f), nudge = _mm_set1_ps(1.0f / 1024);
    const __m128i k255 = _mm_set1_epi16(255), k32897 = _mm_set1_epi16(static_cast<short>(32897));
    const __m128i byte = _mm_set1_epi32(0xFF), zero = _mm_setzero_si128();
    const __m128 textB = _mm_set1_ps(colour.b), textG = _mm_set1_ps(colour.g),
                 textR = _mm_set1_ps(colour.r);
    const __m128i textPixel = _mm_set1_epi32(colour.r << 16 | colour.g << 8 | colour.b);
    for (; c + 4 <= count; c += 4) {
        uint32_t a4, a04;
        std::memcpy(&a4, coverage + c, 4);
        if (a4 == 0)
            continue;
        std::memcpy(&a04, alpha + c, 4);
        uint8_t* px = p + static_cast<ptrdiff_t>(c) * 4;
        if (a04 == 0) {
            const __m128i covered = _mm_cmpgt_epi32(
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a4)), zero),
                                   zero),
                zero);
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(px),
                _mm_or_si128(_mm_and_si128(covered, textPixel), _mm_andnot_si128(covered, d)));
            std::memcpy(alpha + c, &a4, 4);
            continue;
        }
        const __m128i a16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a4)), zero);
        const __m128i a016 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a04)), zero);
        // t = (255 - a) a0 / 255 on 16-bit lanes: x / 255 = (x 32897) >> 23 for x < 2^16.
        const __m128i t16 = _mm_srli_epi16(
            _mm_mulhi_epu16(_mm_mullo_epi16(_mm_sub_epi16(k255, a16), a016), k32897), 7);
        const __m128i sum16 = _mm_add_epi16(t16, a16);
        const __m128i empty16 = _mm_and_si128(_mm_cmpeq_epi16(sum16, zero), _mm_set1_epi16(1));
        const __m128 a = _mm_cvtepi32_ps(_mm_unpacklo_epi16(a16, zero));
        const __m128 t = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_add_epi16(t16, empty16), zero));
        const __m128 reciprocal = _mm_div_ps(
            one, _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_add_epi16(sum16, empty16), zero)));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
        const auto mix = [&](int shift, __m128 text) {
            const __m128 dv = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(d, shift), byte));
            const __m128 n = _mm_add_ps(_mm_mul_ps(dv, t), _mm_mul_ps(text, a));
            return _mm_slli_epi32(_mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(n, reciprocal), nudge)),
                                  shift);
        };
        const __m128i out =
            _mm_or_si128(_mm_or_si128(mix(0, textB), mix(8, textG)), mix(16, textR));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px), out);
        const uint32_t a4out =
            static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum16, zero)));
        std::memcpy(alpha + c, &a4out, 4);
    }
#endif
    return c;
}

int BlendRow8888(uint8_t* p, uint8_t* alpha, const uint8_t* coverage, int count,
                 const Rgb& colour) {
    int c = 0;
#if defined(VELMORA_TEXT_AVX2)
    if (ProcessorHasAvx2())
        c = BlendGroups8(p, alpha, coverage, c, count, colour);
#endif
    return BlendGroups4(p, alpha, coverage, c, count, colour);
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

void WriteSmooth(const SurfaceView& target, Point at, const Rect& box, const CoverageLook& look,
                 Rgb colour) {
    ForFormat(target, [&](auto traits) {
        using F = decltype(traits);
        // Every message goes this way: rows of coverage bytes, four pixels at a time in 8888.
        const Rect v = Visible(target, at, box, look, true);
        for (int r = v.y; r < v.y + v.h; ++r) {
            uint8_t* p = target.Row(at.y + r) + static_cast<ptrdiff_t>(at.x + v.x) * F::kBytes;
            uint8_t* alpha = target.alpha.Row(at.y + r) + at.x + v.x;
            const uint8_t* coverage = &look.At(v.x, r);
            int c = 0;
            if constexpr (F::kCode == pixel::kCode8888)
                c = BlendRow8888(p, alpha, coverage, v.w, colour);
            for (p += c * F::kBytes; c < v.w; ++c, p += F::kBytes) {
                if (coverage[c])
                    BlendOver<F>(p, alpha + c, colour, coverage[c]);
            }
        }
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
