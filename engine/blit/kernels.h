#pragma once
// The inner loops of the blitters, one row at a time, in interchangeable sets: the scalar
// reference (the rules of rules.h written out plainly) and vector forms that must give the same
// bytes. The blitters call the active set; tests and benchmarks may pick one.
//
// In every kernel `out` receives the blend of `a` (what weight 0 keeps: the destination, or the
// picture faded from) toward `b` (what weight 255 reaches: the source, or the picture faded to).
// `out` may be the very row `a` is, but never overlaps `a` or `b` otherwise. Weights come per
// byte, per 4-byte pixel or as one constant; 16-bit pixels are read and written unaligned.

#include <cstdint>
#include <vector>

namespace blit {

using BytesFn = void (*)(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w, int n);
using PixelsFn = void (*)(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w,
                          int pixels);
using ConstFn = void (*)(uint8_t* out, const uint8_t* a, const uint8_t* b, int g, int n);
using FieldsFn = void (*)(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint16_t* w,
                          int pixels);
using FieldsConstFn = void (*)(uint8_t* out, const uint8_t* a, const uint8_t* b, int w, int pixels);

struct RowKernels {
    const char* name;

    // The 8-byte group rule, groups counted from the start of the row: a group whose eight
    // weights are all 0 keeps a, all 255 takes b, any other gets M(b, a, w) per byte; the last
    // n % 8 bytes get T(b, a, w).
    BytesFn groupBytes;
    PixelsFn groupPixels4;  // the same over 4-byte pixels with one weight per pixel
    // M(b, a, w) per byte.
    BytesFn mulBytes;
    PixelsFn mulPixels4;
    ConstFn mulConst;
    // T(b, a, w) per byte.
    BytesFn tableBytes;
    PixelsFn tablePixels4;
    // T(b, a, w) on bytes 0 to 2 of each 4-byte pixel, the fourth keeping a's, with the weights
    // of alpha values under an opacity g (0..256): w = min(255, (g A'(alpha)) >> 8).
    void (*fadeColour4)(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* alpha,
                        int g, int pixels);
    ConstFn tableConst;
    // 16-bit pixels: each colour field becomes (b W + a (256 - W)) >> 8, W in 0..256.
    FieldsFn fields565;
    FieldsFn fields555;  // bit 15 comes out clear
    FieldsConstFn fieldsConst565;
    FieldsConstFn fieldsConst555;
    // Keyed copy: pixels of b that are not the transparent key are copied to out.
    void (*keyCopy16)(uint8_t* out, const uint8_t* b, uint16_t key, int pixels);
    void (*keyCopy8888)(uint8_t* out, const uint8_t* b, int pixels);  // fourth byte ignored
    // Byte weights of alpha values under an opacity: min(255, (g A'(alpha)) >> 8), g in 0..256.
    void (*opacityWeights)(uint8_t* out, const uint8_t* alpha, int g, int n);
};

// One weight per pixel spread to the three bytes of a 24-bit pixel, for the byte kernels.
inline void SpreadWeights3(const uint8_t* w, int pixels, uint8_t* out) {
    for (int p = 0; p < pixels; ++p)
        out[3 * p] = out[3 * p + 1] = out[3 * p + 2] = w[p];
}

enum class KernelSet { kReference, kSse2, kAvx2 };

// The set the blitters use: the widest this processor runs, unless one was chosen.
const RowKernels& Kernels();
// The kernels of a set, or null when this build or processor cannot run it.
const RowKernels* KernelsOf(KernelSet set);
// Makes `set` the active one; false (and no change) when it cannot run here.
bool UseKernels(KernelSet set);
// Every set that runs here, the reference first.
std::vector<KernelSet> AvailableKernelSets();

// The sets, each defined in its own file.
const RowKernels& ReferenceKernels();
const RowKernels* Sse2Kernels();
const RowKernels* Avx2Kernels();

}  // namespace blit
