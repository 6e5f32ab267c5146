/*
 * Fills the engine's blend tables on the first call and hands out pointers to them.
 */
#include "engine/blit/blend_tables.h"

#include "engine/dib.h"

namespace blit {

const BlendTables& Blend() {
    static const BlendTables tables = [] {
        CDIB::BuildBlendTables();
        return BlendTables{BlendMul, BlendComp};
    }();
    return tables;
}

}  // namespace blit
