// The kernels on 16 bytes at a time with SSE2, which every x86-64 processor has. Each works on
// 16-bit lanes where a rule needs more than 8 bits and gives exactly the reference's bytes; the
// ends of a row that do not fill a vector go through the same arithmetic one element at a time.

#include "engine/blit/kernels.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "engine/blit/rules.h"

namespace blit {

namespace {

inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i Load8(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void Store8(uint8_t* p, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

// floor(t / 255) for t in 0..65025 in each 16-bit lane: (t * 32897) >> 23, exact over that range.
inline __m128i Div255(__m128i t) {
    return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(static_cast<short>(32897))), 7);
}

// M on 8 values widened to 16 bits: ((255 - w) a + w b) >> 8.
inline __m128i Mul16(__m128i a, __m128i b, __m128i w) {
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), w);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, inv), _mm_mullo_epi16(b, w)), 8);
}

// T on 8 values widened to 16 bits: a + floor(b w / 255) - floor(a w / 255).
inline __m128i Table16(__m128i a, __m128i b, __m128i w) {
    return _mm_add_epi16(_mm_sub_epi16(a, Div255(_mm_mullo_epi16(a, w))),
                         Div255(_mm_mullo_epi16(b, w)));
}

template <__m128i (*Rule)(__m128i, __m128i, __m128i)>
inline __m128i Bytes16(__m128i a, __m128i b, __m128i w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo =
        Rule(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(w, zero));
    const __m128i hi =
        Rule(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(w, zero));
    return _mm_packus_epi16(lo, hi);
}

// Four pixel weights (one 32-bit load) spread to the 16 bytes of their pixels.
inline __m128i Spread4(const uint8_t* w) {
    uint32_t four;
    std::memcpy(&four, w, 4);
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(four));
    v = _mm_unpacklo_epi8(v, v);
    return _mm_unpacklo_epi16(v, v);
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// A 64-bit lane of ones for each 8-byte group whose byte mask bits are all set.
inline __m128i GroupMask(int bits) {
    return _mm_set_epi64x((bits & 0xFF00) == 0xFF00 ? -1 : 0, (bits & 0xFF) == 0xFF ? -1 : 0);
}

// The group rule on 16 bytes (two groups) with their weights.
inline __m128i Groups16(__m128i a, __m128i b, __m128i w) {
    const int zero = _mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_setzero_si128()));
    const int full = _mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_set1_epi8(-1)));
    __m128i r = Bytes16<Mul16>(a, b, w);
    r = Select(GroupMask(zero), a, r);
    return Select(GroupMask(full), b, r);
}

void GroupBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i wv = Load(w + i);
        const int zero = _mm_movemask_epi8(_mm_cmpeq_epi8(wv, _mm_setzero_si128()));
        if (zero == 0xFFFF) {
            if (out != a)
                Store(out + i, Load(a + i));
            continue;
        }
        Store(out + i, Groups16(Load(a + i), Load(b + i), wv));
    }
    if (i + 8 <= n) {
        // One group left: the upper half of the vector repeats nothing and is not stored.
        Store8(out + i, Groups16(Load8(a + i), Load8(b + i), Load8(w + i)));
        i += 8;
    }
    for (; i < n; ++i)
        out[i] = rule::Table(b[i], a[i], w[i]);
}

void GroupPixels4(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w, int pixels) {
    int p = 0;
    for (; p + 16 <= pixels; p += 16) {
        // Whole runs of transparent or opaque pixels are the common case of a sprite.
        const __m128i w16 = Load(w + p);
        const int zero = _mm_movemask_epi8(_mm_cmpeq_epi8(w16, _mm_setzero_si128()));
        const int full = _mm_movemask_epi8(_mm_cmpeq_epi8(w16, _mm_set1_epi8(-1)));
        uint8_t* o = out + 4 * p;
        if (zero == 0xFFFF) {
            if (out != a)
                std::memcpy(o, a + 4 * p, 64);
            continue;
        }
        if (full == 0xFFFF) {
            std::memcpy(o, b + 4 * p, 64);
            continue;
        }
        for (int k = 0; k < 16; k += 4) {
            const int q = 4 * (p + k);
            Store(out + q, Groups16(Load(a + q), Load(b + q), Spread4(w + p + k)));
        }
    }
    for (; p + 4 <= pixels; p += 4) {
        const int q = 4 * p;
        Store(out + q, Groups16(Load(a + q), Load(b + q), Spread4(w + p)));
    }
    if (p + 2 <= pixels) {
        const uint8_t pair[4] = {w[p], w[p + 1], 0, 0};
        const int q = 4 * p;
        Store8(out + q, Groups16(Load8(a + q), Load8(b + q), Spread4(pair)));
        p += 2;
    }
    if (p < pixels) {
        for (int k = 4 * p; k < 4 * p + 4; ++k)
            out[k] = rule::Table(b[k], a[k], w[p]);
    }
}

template <__m128i (*Rule)(__m128i, __m128i, __m128i), uint8_t (*Scalar)(int, int, int)>
void RuleBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16)
        Store(out + i, Bytes16<Rule>(Load(a + i), Load(b + i), Load(w + i)));
    for (; i < n; ++i)
        out[i] = Scalar(b[i], a[i], w[i]);
}

template <__m128i (*Rule)(__m128i, __m128i, __m128i), uint8_t (*Scalar)(int, int, int)>
void RulePixels4(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w, int pixels) {
    int p = 0;
    for (; p + 4 <= pixels; p += 4) {
        const int q = 4 * p;
        Store(out + q, Bytes16<Rule>(Load(a + q), Load(b + q), Spread4(w + p)));
    }
    for (; p < pixels; ++p) {
        for (int q = 4 * p; q < 4 * p + 4; ++q)
            out[q] = Scalar(b[q], a[q], w[p]);
    }
}

template <__m128i (*Rule)(__m128i, __m128i, __m128i), uint8_t (*Scalar)(int, int, int)>
void RuleConst(uint8_t* out, const uint8_t* a, const uint8_t* b, int g, int n) {
    const __m128i gv = _mm_set1_epi16(static_cast<short>(g));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i av = Load(a + i), bv = Load(b + i);
        const __m128i lo = Rule(_mm_unpacklo_epi8(av, zero), _mm_unpacklo_epi8(bv, zero), gv);
        const __m128i hi = Rule(_mm_unpackhi_epi8(av, zero), _mm_unpackhi_epi8(bv, zero), gv);
        Store(out + i, _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i)
        out[i] = Scalar(b[i], a[i], g);
}

uint8_t ScalarMul(int s, int d, int w) {
    return rule::Mul(s, d, w);
}
uint8_t ScalarTable(int s, int d, int w) {
    return rule::Table(s, d, w);
}

// Field blends of 8 pixels of 16 bits with 8 weights of 0..256.
template <int RedShift, int GreenMask>
inline __m128i Fields8(__m128i a, __m128i b, __m128i w) {
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), w);
    const __m128i five = _mm_set1_epi16(0x1F), green = _mm_set1_epi16(GreenMask);
    const auto blend = [&](__m128i fa, __m128i fb) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(fa, inv), _mm_mullo_epi16(fb, w)), 8);
    };
    const __m128i r = blend(_mm_and_si128(_mm_srli_epi16(a, RedShift), five),
                            _mm_and_si128(_mm_srli_epi16(b, RedShift), five));
    const __m128i g = blend(_mm_and_si128(_mm_srli_epi16(a, 5), green),
                            _mm_and_si128(_mm_srli_epi16(b, 5), green));
    const __m128i bl = blend(_mm_and_si128(a, five), _mm_and_si128(b, five));
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, RedShift), _mm_slli_epi16(g, 5)), bl);
}

template <int RedShift, int GreenMask, uint16_t (*Scalar)(uint16_t, uint16_t, int)>
void Fields(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint16_t* w, int pixels) {
    int p = 0;
    for (; p + 8 <= pixels; p += 8) {
        const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + p));
        Store(out + 2 * p, Fields8<RedShift, GreenMask>(Load(a + 2 * p), Load(b + 2 * p), wv));
    }
    for (; p < pixels; ++p) {
        uint16_t s, d;
        std::memcpy(&s, b + 2 * p, 2);
        std::memcpy(&d, a + 2 * p, 2);
        const uint16_t v = Scalar(s, d, w[p]);
        std::memcpy(out + 2 * p, &v, 2);
    }
}

template <int RedShift, int GreenMask, uint16_t (*Scalar)(uint16_t, uint16_t, int)>
void FieldsConst(uint8_t* out, const uint8_t* a, const uint8_t* b, int w, int pixels) {
    const __m128i wv = _mm_set1_epi16(static_cast<short>(w));
    int p = 0;
    for (; p + 8 <= pixels; p += 8) {
        Store(out + 2 * p, Fields8<RedShift, GreenMask>(Load(a + 2 * p), Load(b + 2 * p), wv));
    }
    for (; p < pixels; ++p) {
        uint16_t s, d;
        std::memcpy(&s, b + 2 * p, 2);
        std::memcpy(&d, a + 2 * p, 2);
        const uint16_t v = Scalar(s, d, w);
        std::memcpy(out + 2 * p, &v, 2);
    }
}

void KeyCopy16(uint8_t* out, const uint8_t* b, uint16_t key, int pixels) {
    const __m128i kv = _mm_set1_epi16(static_cast<short>(key));
    int p = 0;
    for (; p + 8 <= pixels; p += 8) {
        const __m128i s = Load(b + 2 * p);
        const __m128i isKey = _mm_cmpeq_epi16(s, kv);
        Store(out + 2 * p, Select(isKey, Load(out + 2 * p), s));
    }
    for (; p < pixels; ++p) {
        uint16_t s;
        std::memcpy(&s, b + 2 * p, 2);
        if (s != key)
            std::memcpy(out + 2 * p, &s, 2);
    }
}

void KeyCopy8888(uint8_t* out, const uint8_t* b, int pixels) {
    const __m128i low3 = _mm_set1_epi32(0x00FFFFFF), key = _mm_set1_epi32(0x0000FF00);
    int p = 0;
    for (; p + 4 <= pixels; p += 4) {
        const __m128i s = Load(b + 4 * p);
        const __m128i isKey = _mm_cmpeq_epi32(_mm_and_si128(s, low3), key);
        Store(out + 4 * p, Select(isKey, Load(out + 4 * p), s));
    }
    for (; p < pixels; ++p) {
        const uint8_t* s = b + 4 * p;
        if (!(s[0] == 0 && s[1] == 255 && s[2] == 0))
            std::memcpy(out + 4 * p, s, 4);
    }
}

// (g A'(a)) >> 8 on 16-bit lanes as mulhi(g << 7, A'(a) << 1), so that neither factor leaves
// 16 bits; the saturating pack that follows gives the limit of 255.
inline __m128i OpacityWeights8(__m128i a16, __m128i g7) {
    const __m128i widened = _mm_sub_epi16(a16, _mm_cmpgt_epi16(a16, _mm_setzero_si128()));
    return _mm_mulhi_epu16(g7, _mm_slli_epi16(widened, 1));
}

inline __m128i OpacityWeights16(__m128i a, __m128i g7) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(OpacityWeights8(_mm_unpacklo_epi8(a, zero), g7),
                            OpacityWeights8(_mm_unpackhi_epi8(a, zero), g7));
}

uint8_t ScalarOpacityWeight(int alpha, int g) {
    return static_cast<uint8_t>(std::min(255, g * rule::Widen(alpha) >> 8));
}

void OpacityWeights(uint8_t* out, const uint8_t* alpha, int g, int n) {
    const __m128i g7 = _mm_set1_epi16(static_cast<short>(g << 7));
    int i = 0;
    for (; i + 16 <= n; i += 16)
        Store(out + i, OpacityWeights16(Load(alpha + i), g7));
    for (; i < n; ++i)
        out[i] = ScalarOpacityWeight(alpha[i], g);
}

// The kernels of 4-byte pixels with one weight per pixel split each 16-bit lane into its even
// and its odd byte instead of unpacking: the pixel's weight serves both halves, and the odd
// half's result lands in the high byte without a shift back.
inline __m128i EvenBytes(__m128i v) {
    return _mm_and_si128(v, _mm_set1_epi16(0x00FF));
}
inline __m128i OddBytes(__m128i v) {
    return _mm_srli_epi16(v, 8);
}

void MulPixels4(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w, int pixels) {
    const __m128i full = _mm_set1_epi16(255), low = _mm_set1_epi16(0x00FF);
    int p = 0;
    for (; p + 4 <= pixels; p += 4) {
        const int q = 4 * p;
        uint32_t four;
        std::memcpy(&four, w + p, 4);
        __m128i wv = _mm_cvtsi32_si128(static_cast<int>(four));
        wv = _mm_unpacklo_epi8(wv, _mm_setzero_si128());  // w0 w1 w2 w3 as 16-bit lanes
        wv = _mm_unpacklo_epi16(wv, wv);                  // each twice: both lanes of its pixel
        const __m128i inv = _mm_sub_epi16(full, wv);
        const __m128i av = Load(a + q), bv = Load(b + q);
        const __m128i even =
            _mm_add_epi16(_mm_mullo_epi16(EvenBytes(av), inv), _mm_mullo_epi16(EvenBytes(bv), wv));
        const __m128i odd =
            _mm_add_epi16(_mm_mullo_epi16(OddBytes(av), inv), _mm_mullo_epi16(OddBytes(bv), wv));
        Store(out + q, _mm_or_si128(_mm_srli_epi16(even, 8), _mm_andnot_si128(low, odd)));
    }
    for (; p < pixels; ++p) {
        for (int q = 4 * p; q < 4 * p + 4; ++q)
            out[q] = rule::Mul(b[q], a[q], w[p]);
    }
}

// T on the colour bytes of 4 pixels. floor(x w / 255) for w up to 254 is one mulhi of x by
// Y = 257 w + 1, exact for every byte x; Y of w = 255 wraps to 0, and those bytes, where T is
// b's value, are taken from b afterwards.
inline __m128i Fade4(__m128i av, __m128i bv, __m128i spread, uint32_t four) {
    const __m128i y = _mm_add_epi16(spread, _mm_set1_epi16(1));
    const __m128i yOdd = _mm_and_si128(y, _mm_set1_epi32(0x0000FFFF));  // byte 3 keeps a
    const __m128i ae = EvenBytes(av), ao = OddBytes(av), be = EvenBytes(bv), bo = OddBytes(bv);
    const __m128i even =
        _mm_add_epi16(_mm_sub_epi16(ae, _mm_mulhi_epu16(ae, y)), _mm_mulhi_epu16(be, y));
    const __m128i odd =
        _mm_add_epi16(_mm_sub_epi16(ao, _mm_mulhi_epu16(ao, yOdd)), _mm_mulhi_epu16(bo, yOdd));
    __m128i r = _mm_or_si128(even, _mm_slli_epi16(odd, 8));
    const uint32_t t = ~four;
    if (((t - 0x01010101u) & ~t & 0x80808080u) != 0) {  // some weight is 255
        const __m128i take =
            _mm_and_si128(_mm_cmpeq_epi8(spread, _mm_set1_epi8(-1)), _mm_set1_epi32(0x00FFFFFF));
        r = Select(take, bv, r);
    }
    return r;
}

void FadeColour4(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* alpha, int g,
                 int pixels) {
    const __m128i g7 = _mm_set1_epi16(static_cast<short>(g << 7));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int p = 0;
    for (; p + 16 <= pixels; p += 16) {
        const __m128i al = Load(alpha + p);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(al, _mm_setzero_si128())) == 0xFFFF) {
            if (out != a)
                std::memcpy(out + 4 * p, a + 4 * p, 64);
            continue;
        }
        __m128i w16 = OpacityWeights16(al, g7);
        for (int k = 0; k < 16; k += 4, w16 = _mm_srli_si128(w16, 4)) {
            const int q = 4 * (p + k);
            const uint32_t four = static_cast<uint32_t>(_mm_cvtsi128_si32(w16));
            // Weight 0 keeps a's bytes and weight 255 takes b's colour bytes exactly.
            if (four == 0) {
                if (out != a)
                    std::memcpy(out + q, a + q, 16);
                continue;
            }
            const __m128i av = Load(a + q), bv = Load(b + q);
            if (four == 0xFFFFFFFFu) {
                Store(out + q, Select(colour, bv, av));
                continue;
            }
            __m128i spread = _mm_unpacklo_epi8(w16, w16);
            spread = _mm_unpacklo_epi16(spread, spread);
            Store(out + q, Fade4(av, bv, spread, four));
        }
    }
    for (; p < pixels; ++p) {
        const int w = ScalarOpacityWeight(alpha[p], g);
        for (int q = 4 * p; q < 4 * p + 3; ++q)
            out[q] = rule::Table(b[q], a[q], w);
        out[4 * p + 3] = a[4 * p + 3];
    }
}

}  // namespace

const RowKernels* Sse2Kernels() {
    static const RowKernels kernels{
        "sse2",
        GroupBytes,
        GroupPixels4,
        RuleBytes<Mul16, ScalarMul>,
        MulPixels4,
        RuleConst<Mul16, ScalarMul>,
        RuleBytes<Table16, ScalarTable>,
        RulePixels4<Table16, ScalarTable>,
        FadeColour4,
        RuleConst<Table16, ScalarTable>,
        Fields<11, 0x3F, rule::Fields565>,
        Fields<10, 0x1F, rule::Fields555>,
        FieldsConst<11, 0x3F, rule::Fields565>,
        FieldsConst<10, 0x1F, rule::Fields555>,
        KeyCopy16,
        KeyCopy8888,
        OpacityWeights,
    };
    return &kernels;
}

}  // namespace blit

#else

namespace blit {
const RowKernels* Sse2Kernels() {
    return nullptr;
}
}  // namespace blit

#endif
