#include "engine/blit/blend_tables.h"

#include <memory>

namespace blit {

const BlendTables& Blend() {
    static const std::unique_ptr<BlendTables> tables = [] {
        auto t = std::make_unique<BlendTables>();
        for (int x = 0; x < 256; ++x) {
            for (int y = 0; y < 256; ++y) {
                t->mul[x][y] = static_cast<uint8_t>(x * y / 255);
                t->comp[x][y] = static_cast<uint8_t>(x - x * y / 255);
            }
        }
        return t;
    }();
    return *tables;
}

}  // namespace blit
