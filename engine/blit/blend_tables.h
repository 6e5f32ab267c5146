#pragma once
// The two 64 KB blend tables: Mul[x][y] = floor(x * y / 255) and its complement
// Comp[v][a] = v - Mul[v][a], so that a table blend of d toward s by a,
// Mul[s][a] + Comp[d][a], is two lookups and an addition, exactly d at a = 0 and s at a = 255.

#include <cstdint>

namespace blit {

struct BlendTables {
    uint8_t mul[256][256];
    uint8_t comp[256][256];
};

// Built on first use and never changed.
const BlendTables& Blend();

// The table blend T(s, d, a).
inline uint8_t TableBlend(int s, int d, int a) {
    const BlendTables& t = Blend();
    return static_cast<uint8_t>(t.mul[s][a] + t.comp[d][a]);
}

// One 8-bit bilinear sample of the neighbours a (top left), b (top right), c (bottom left) and
// d (bottom right) at fractions fx, fy in 0..255. Each step stays within 0..255.
inline uint8_t BilinearSample(int fx, int fy, int a, int b, int c, int d) {
    const BlendTables& t = Blend();
    const int top = t.mul[a][255 - fx] + t.mul[b][fx];
    const int bottom = t.mul[c][255 - fx] + t.mul[d][fx];
    return static_cast<uint8_t>(t.mul[top][255 - fy] + t.mul[bottom][fy]);
}

}  // namespace blit
