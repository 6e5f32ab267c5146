#pragma once
// The blitters' access to the engine's blend tables (BlendMul and BlendComp, engine/dib.h):
// Mul[x][y] = floor(x * y / 255) and Comp[v][a] = v - Mul[v][a], so that a table blend of d
// toward s by a, Mul[s][a] + Comp[d][a], is two lookups and an addition, exactly d at a = 0 and
// s at a = 255.

#include <cstdint>

namespace blit {

struct BlendTables {
    const uint8_t (*mul)[256];
    const uint8_t (*comp)[256];
};

// The tables, filled on first use, so that no blit reads them before the application has
// built them.
const BlendTables& Blend();

// The table blend T(s, d, a).
inline uint8_t TableBlend(int s, int d, int a) {
    const BlendTables& t = Blend();
    return static_cast<uint8_t>(t.mul[s][a] + t.comp[d][a]);
}

}  // namespace blit
