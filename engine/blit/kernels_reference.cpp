// The reference kernels: each rule written out one byte or one pixel at a time.

#include <algorithm>
#include <cstring>

#include "engine/blit/kernels.h"
#include "engine/blit/rules.h"

namespace blit {

namespace {

// Pixels are reached through byte pointers, so memcpy is used: it needs no 2-byte alignment and
// keeps the machine's byte order.
uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Store16(uint8_t* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}

// Groups of 8 are counted from the start of the row. A group whose weights are all 0 or all 255 is
// copied exactly. In a mixed group Mul rounds down even at the end weights: a = 255 with weight 0
// gives 255 * 255 >> 8 = 254. The tail of fewer than 8 bytes uses Table, which is exact at both
// ends.
void GroupBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        bool allZero = true, allFull = true;
        for (int k = 0; k < 8; ++k) {
            allZero &= w[i + k] == 0;
            allFull &= w[i + k] == 255;
        }
        for (int k = i; k < i + 8; ++k) {
            out[k] = allZero ? a[k] : allFull ? b[k] : rule::Mul(b[k], a[k], w[k]);
        }
    }
    for (; i < n; ++i)
        out[i] = rule::Table(b[i], a[i], w[i]);
}

// Spreads one weight per 4-byte pixel to its bytes, a row at a time.
template <BytesFn Bytes>
void PerPixel4(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w, int pixels) {
    std::vector<uint8_t> spread(static_cast<size_t>(pixels) * 4);
    for (int p = 0; p < pixels; ++p)
        std::memset(&spread[p * 4], w[p], 4);
    // The count is in bytes, so a group in GroupBytes is two pixels and an odd last pixel takes
    // the Table tail.
    Bytes(out, a, b, spread.data(), pixels * 4);
}

void MulBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = rule::Mul(b[i], a[i], w[i]);
}

void TableBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = rule::Table(b[i], a[i], w[i]);
}

// No shortcut for the end values: g = 255 with b = 255 still gives 254.
void MulConst(uint8_t* out, const uint8_t* a, const uint8_t* b, int g, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = rule::Mul(b[i], a[i], g);
}

void TableConst(uint8_t* out, const uint8_t* a, const uint8_t* b, int g, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = rule::Table(b[i], a[i], g);
}

// Weights are 16 bits wide because they run to 256, at which b's fields come through unchanged.
template <uint16_t (*Blend)(uint16_t, uint16_t, int)>
void Fields(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint16_t* w, int pixels) {
    for (int p = 0; p < pixels; ++p)
        Store16(out + 2 * p, Blend(Load16(b + 2 * p), Load16(a + 2 * p), w[p]));
}

template <uint16_t (*Blend)(uint16_t, uint16_t, int)>
void FieldsConst(uint8_t* out, const uint8_t* a, const uint8_t* b, int w, int pixels) {
    for (int p = 0; p < pixels; ++p)
        Store16(out + 2 * p, Blend(Load16(b + 2 * p), Load16(a + 2 * p), w));
}

// Key pixels are skipped, not written, so out must already hold the background.
void KeyCopy16(uint8_t* out, const uint8_t* b, uint16_t key, int pixels) {
    for (int p = 0; p < pixels; ++p) {
        if (Load16(b + 2 * p) != key)
            std::memcpy(out + 2 * p, b + 2 * p, 2);
    }
}

void KeyCopy8888(uint8_t* out, const uint8_t* b, int pixels) {
    for (int p = 0; p < pixels; ++p) {
        const uint8_t* s = b + 4 * p;
        // The fourth byte takes no part in the key test but is copied with the pixel.
        if (!(s[0] == 0 && s[1] == 255 && s[2] == 0))
            std::memcpy(out + 4 * p, s, 4);
    }
}

void OpacityWeights(uint8_t* out, const uint8_t* alpha, int g, int n) {
    // Widen maps 255 to 256, so full alpha yields g itself; the limit catches g = 256. For g = 128
    // and alpha 128 the weight is 128 * 129 >> 8 = 64.
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(std::min(255, g * rule::Widen(alpha[i]) >> 8));
}

void FadeColour4(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* alpha, int g,
                 int pixels) {
    for (int p = 0; p < pixels; ++p) {
        const int w = std::min(255, g * rule::Widen(alpha[p]) >> 8);
        for (int k = 0; k < 3; ++k)
            out[p * 4 + k] = rule::Table(b[p * 4 + k], a[p * 4 + k], w);
        out[p * 4 + 3] = a[p * 4 + 3];
    }
}

}  // namespace

const RowKernels& ReferenceKernels() {
    // The entries are matched by position, and several share a signature, so two swapped entries
    // would still compile.
    static const RowKernels kernels{
        "reference",
        GroupBytes,
        PerPixel4<GroupBytes>,
        MulBytes,
        PerPixel4<MulBytes>,
        MulConst,
        TableBytes,
        PerPixel4<TableBytes>,
        FadeColour4,
        TableConst,
        Fields<rule::Fields565>,
        Fields<rule::Fields555>,
        FieldsConst<rule::Fields565>,
        FieldsConst<rule::Fields555>,
        KeyCopy16,
        KeyCopy8888,
        OpacityWeights,
    };
    return kernels;
}

}  // namespace blit
