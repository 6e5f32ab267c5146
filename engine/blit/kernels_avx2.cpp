// The kernels on 32 bytes at a time with AVX2, for processors that have it (checked at run time).
// The arithmetic is that of the SSE2 kernels lane for lane; what is left of a row after the last
// whole 32 bytes goes to the SSE2 kernel, so the 8-byte groups stay counted from the row start.
// Unpacking and packing both work within 128-bit lanes, so each undoes the other's reordering.

#include "engine/blit/kernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

#include <cstring>

#define VELMORA_AVX2 __attribute__((target("avx2")))

namespace blit {

namespace {

VELMORA_AVX2 inline __m256i Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
VELMORA_AVX2 inline void Store(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

VELMORA_AVX2 inline __m256i Div255(__m256i t) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(t, _mm256_set1_epi16(static_cast<short>(32897))),
                             7);
}

struct MulRule {
    // ((255 - w) a + w b) >> 8 on 16-bit lanes.
    VELMORA_AVX2 static __m256i Apply(__m256i a, __m256i b, __m256i w) {
        const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), w);
        return _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(a, inv), _mm256_mullo_epi16(b, w)), 8);
    }
};

struct TableRule {
    // a + floor(b w / 255) - floor(a w / 255) on 16-bit lanes.
    VELMORA_AVX2 static __m256i Apply(__m256i a, __m256i b, __m256i w) {
        return _mm256_add_epi16(_mm256_sub_epi16(a, Div255(_mm256_mullo_epi16(a, w))),
                                Div255(_mm256_mullo_epi16(b, w)));
    }
};

template <class Rule>
VELMORA_AVX2 inline __m256i Bytes32(__m256i a, __m256i b, __m256i w) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = Rule::Apply(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
                                   _mm256_unpacklo_epi8(w, zero));
    const __m256i hi = Rule::Apply(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
                                   _mm256_unpackhi_epi8(w, zero));
    return _mm256_packus_epi16(lo, hi);
}

// Eight pixel weights spread to the 32 bytes of their pixels.
VELMORA_AVX2 inline __m256i Spread8(const uint8_t* w) {
    int64_t eight;
    std::memcpy(&eight, w, 8);
    const __m256i v = _mm256_set1_epi64x(eight);
    const __m256i order = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4,
                                           4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    return _mm256_shuffle_epi8(v, order);
}

// The group rule on 32 bytes (four groups): a 64-bit lane whose eight weights are all 0 keeps a,
// all 255 takes b, any other takes M.
VELMORA_AVX2 inline __m256i Groups32(__m256i a, __m256i b, __m256i w) {
    const __m256i ones = _mm256_set1_epi8(-1);
    const __m256i keep = _mm256_cmpeq_epi64(_mm256_cmpeq_epi8(w, _mm256_setzero_si256()), ones);
    const __m256i take = _mm256_cmpeq_epi64(_mm256_cmpeq_epi8(w, ones), ones);
    __m256i r = Bytes32<MulRule>(a, b, w);
    r = _mm256_blendv_epi8(r, a, keep);
    return _mm256_blendv_epi8(r, b, take);
}

VELMORA_AVX2 inline bool AllZero(__m256i v) {
    return _mm256_testz_si256(v, v) != 0;
}
VELMORA_AVX2 inline bool AllFull(__m256i v) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(-1))) == -1;
}

// The multiplying kernels of 4-byte pixels split each 16-bit lane into its even and its odd byte
// instead of unpacking: one pixel weight then serves both halves, and the odd half's result
// lands in the high byte without a shift back.
VELMORA_AVX2 inline __m256i EvenBytes(__m256i v) {
    return _mm256_and_si256(v, _mm256_set1_epi16(0x00FF));
}
VELMORA_AVX2 inline __m256i OddBytes(__m256i v) {
    return _mm256_srli_epi16(v, 8);
}

// Eight pixel weights, each in the low byte of both 16-bit lanes of its pixel.
VELMORA_AVX2 inline __m256i PixelLanes8(const uint8_t* w) {
    int64_t eight;
    std::memcpy(&eight, w, 8);
    const __m256i order = _mm256_setr_epi8(0, -1, 0, -1, 1, -1, 1, -1, 2, -1, 2, -1, 3, -1, 3, -1,
                                           4, -1, 4, -1, 5, -1, 5, -1, 6, -1, 6, -1, 7, -1, 7, -1);
    return _mm256_shuffle_epi8(_mm256_set1_epi64x(eight), order);
}

// True when any of the eight bytes is 255.
inline bool Has255(int64_t eight) {
    const uint64_t t = ~static_cast<uint64_t>(eight);
    return ((t - 0x0101010101010101ull) & ~t & 0x8080808080808080ull) != 0;
}

const RowKernels& Sse2() {
    return *Sse2Kernels();
}

VELMORA_AVX2 void GroupBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w,
                             int n) {
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i wv = Load(w + i);
        if (AllZero(wv)) {
            if (out != a)
                Store(out + i, Load(a + i));
            continue;
        }
        Store(out + i, Groups32(Load(a + i), Load(b + i), wv));
    }
    Sse2().groupBytes(out + i, a + i, b + i, w + i, n - i);
}

VELMORA_AVX2 void GroupPixels4(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w,
                               int pixels) {
    int p = 0;
    for (; p + 32 <= pixels; p += 32) {
        // Whole runs of transparent or opaque pixels are the common case of a sprite.
        const __m256i w32 = Load(w + p);
        uint8_t* o = out + 4 * p;
        if (AllZero(w32)) {
            if (out != a)
                std::memcpy(o, a + 4 * p, 128);
            continue;
        }
        if (AllFull(w32)) {
            std::memcpy(o, b + 4 * p, 128);
            continue;
        }
        for (int k = 0; k < 32; k += 8) {
            const int q = 4 * (p + k);
            Store(out + q, Groups32(Load(a + q), Load(b + q), Spread8(w + p + k)));
        }
    }
    for (; p + 8 <= pixels; p += 8) {
        const int q = 4 * p;
        Store(out + q, Groups32(Load(a + q), Load(b + q), Spread8(w + p)));
    }
    Sse2().groupPixels4(out + 4 * p, a + 4 * p, b + 4 * p, w + p, pixels - p);
}

template <class Rule, BytesFn RowKernels::*Tail>
VELMORA_AVX2 void RuleBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w,
                            int n) {
    int i = 0;
    for (; i + 32 <= n; i += 32)
        Store(out + i, Bytes32<Rule>(Load(a + i), Load(b + i), Load(w + i)));
    (Sse2().*Tail)(out + i, a + i, b + i, w + i, n - i);
}

template <class Rule, PixelsFn RowKernels::*Tail>
VELMORA_AVX2 void RulePixels4(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w,
                              int pixels) {
    int p = 0;
    for (; p + 8 <= pixels; p += 8) {
        const int q = 4 * p;
        Store(out + q, Bytes32<Rule>(Load(a + q), Load(b + q), Spread8(w + p)));
    }
    (Sse2().*Tail)(out + 4 * p, a + 4 * p, b + 4 * p, w + p, pixels - p);
}

// M(b, a, w) of 4-byte pixels: ((255 - w) a + w b) >> 8 per byte.
VELMORA_AVX2 void MulPixels4(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w,
                             int pixels) {
    const __m256i full = _mm256_set1_epi16(255), low = _mm256_set1_epi16(0x00FF);
    int p = 0;
    for (; p + 8 <= pixels; p += 8) {
        const int q = 4 * p;
        const __m256i wv = PixelLanes8(w + p), inv = _mm256_sub_epi16(full, wv);
        const __m256i av = Load(a + q), bv = Load(b + q);
        const __m256i even = _mm256_add_epi16(_mm256_mullo_epi16(EvenBytes(av), inv),
                                              _mm256_mullo_epi16(EvenBytes(bv), wv));
        const __m256i odd = _mm256_add_epi16(_mm256_mullo_epi16(OddBytes(av), inv),
                                             _mm256_mullo_epi16(OddBytes(bv), wv));
        Store(out + q, _mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_andnot_si256(low, odd)));
    }
    Sse2().mulPixels4(out + 4 * p, a + 4 * p, b + 4 * p, w + p, pixels - p);
}

template <class Rule, ConstFn RowKernels::*Tail>
VELMORA_AVX2 void RuleConst(uint8_t* out, const uint8_t* a, const uint8_t* b, int g, int n) {
    const __m256i gv = _mm256_set1_epi16(static_cast<short>(g));
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i av = Load(a + i), bv = Load(b + i);
        const __m256i lo =
            Rule::Apply(_mm256_unpacklo_epi8(av, zero), _mm256_unpacklo_epi8(bv, zero), gv);
        const __m256i hi =
            Rule::Apply(_mm256_unpackhi_epi8(av, zero), _mm256_unpackhi_epi8(bv, zero), gv);
        Store(out + i, _mm256_packus_epi16(lo, hi));
    }
    (Sse2().*Tail)(out + i, a + i, b + i, g, n - i);
}

// min(255, (g A'(a)) >> 8) for 32 alpha bytes, g7 holding g << 7 (see the SSE2 kernels).
VELMORA_AVX2 inline __m256i OpacityWeights32(__m256i a, __m256i g7) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_unpacklo_epi8(a, zero), hi = _mm256_unpackhi_epi8(a, zero);
    const __m256i wlo = _mm256_sub_epi16(lo, _mm256_cmpgt_epi16(lo, zero));
    const __m256i whi = _mm256_sub_epi16(hi, _mm256_cmpgt_epi16(hi, zero));
    return _mm256_packus_epi16(_mm256_mulhi_epu16(g7, _mm256_slli_epi16(wlo, 1)),
                               _mm256_mulhi_epu16(g7, _mm256_slli_epi16(whi, 1)));
}

VELMORA_AVX2 void OpacityWeights(uint8_t* out, const uint8_t* alpha, int g, int n) {
    const __m256i g7 = _mm256_set1_epi16(static_cast<short>(g << 7));
    int i = 0;
    for (; i + 32 <= n; i += 32)
        Store(out + i, OpacityWeights32(Load(alpha + i), g7));
    Sse2().opacityWeights(out + i, alpha + i, g, n - i);
}

// T on the colour bytes of 8 pixels. floor(x w / 255) for w up to 254 is one mulhi of x by
// Y = 257 w + 1, exact for every byte x; Y of w = 255 wraps to 0, and those bytes, where T is
// b's value, are taken from b afterwards.
VELMORA_AVX2 inline __m256i Fade8(__m256i av, __m256i bv, __m256i spread, int64_t eight) {
    const __m256i y = _mm256_add_epi16(spread, _mm256_set1_epi16(1));
    const __m256i yOdd = _mm256_and_si256(y, _mm256_set1_epi32(0x0000FFFF));  // byte 3 keeps a
    const __m256i ae = EvenBytes(av), ao = OddBytes(av), be = EvenBytes(bv), bo = OddBytes(bv);
    const __m256i even = _mm256_add_epi16(_mm256_sub_epi16(ae, _mm256_mulhi_epu16(ae, y)),
                                          _mm256_mulhi_epu16(be, y));
    const __m256i odd = _mm256_add_epi16(_mm256_sub_epi16(ao, _mm256_mulhi_epu16(ao, yOdd)),
                                         _mm256_mulhi_epu16(bo, yOdd));
    __m256i r = _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
    if (Has255(eight)) {
        const __m256i take = _mm256_and_si256(_mm256_cmpeq_epi8(spread, _mm256_set1_epi8(-1)),
                                              _mm256_set1_epi32(0x00FFFFFF));
        r = _mm256_blendv_epi8(r, bv, take);
    }
    return r;
}

// One quarter (8 pixels) of a block of 32 whose weights are in `w32`.
template <int K>
VELMORA_AVX2 inline void FadeQuarter(uint8_t* out, const uint8_t* a, const uint8_t* b,
                                     __m256i w32) {
    const int64_t eight = _mm256_extract_epi64(w32, K);
    const int q = 32 * K;
    // Weight 0 keeps a's bytes and weight 255 takes b's colour bytes exactly.
    if (eight == 0) {
        if (out != a)
            std::memcpy(out + q, a + q, 32);
        return;
    }
    const __m256i av = Load(a + q), bv = Load(b + q);
    if (eight == -1) {
        Store(out + q, _mm256_blendv_epi8(av, bv, _mm256_set1_epi32(0x00FFFFFF)));
        return;
    }
    const __m256i order = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4,
                                           4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    const __m256i spread = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(w32, K * 0x55), order);
    Store(out + q, Fade8(av, bv, spread, eight));
}

VELMORA_AVX2 void FadeColour4(uint8_t* out, const uint8_t* a, const uint8_t* b,
                              const uint8_t* alpha, int g, int pixels) {
    const __m256i g7 = _mm256_set1_epi16(static_cast<short>(g << 7));
    int p = 0;
    for (; p + 32 <= pixels; p += 32) {
        const __m256i al = Load(alpha + p);
        const int q = 4 * p;
        if (AllZero(al)) {
            if (out != a)
                std::memcpy(out + q, a + q, 128);
            continue;
        }
        const __m256i w32 = OpacityWeights32(al, g7);
        FadeQuarter<0>(out + q, a + q, b + q, w32);
        FadeQuarter<1>(out + q, a + q, b + q, w32);
        FadeQuarter<2>(out + q, a + q, b + q, w32);
        FadeQuarter<3>(out + q, a + q, b + q, w32);
    }
    Sse2().fadeColour4(out + 4 * p, a + 4 * p, b + 4 * p, alpha + p, g, pixels - p);
}

bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

}  // namespace

const RowKernels* Avx2Kernels() {
    static const RowKernels* kernels = []() -> const RowKernels* {
        if (Sse2Kernels() == nullptr || !ProcessorHasAvx2())
            return nullptr;
        static RowKernels k = *Sse2Kernels();
        k.name = "avx2";
        k.groupBytes = GroupBytes;
        k.groupPixels4 = GroupPixels4;
        k.mulBytes = RuleBytes<MulRule, &RowKernels::mulBytes>;
        k.mulPixels4 = MulPixels4;
        k.mulConst = RuleConst<MulRule, &RowKernels::mulConst>;
        k.tableBytes = RuleBytes<TableRule, &RowKernels::tableBytes>;
        k.tablePixels4 = RulePixels4<TableRule, &RowKernels::tablePixels4>;
        k.fadeColour4 = FadeColour4;
        k.tableConst = RuleConst<TableRule, &RowKernels::tableConst>;
        k.opacityWeights = OpacityWeights;
        return &k;
    }();
    return kernels;
}

}  // namespace blit

#else

namespace blit {
const RowKernels* Avx2Kernels() {
    return nullptr;
}
}  // namespace blit

#endif
