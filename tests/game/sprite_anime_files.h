#pragma once
// Sprite-sheet animation definition files made by code, for the tests of whatever plays them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/byte_io.h"
#include "game/sprite_anime.h"
#include "tests/game/game_folder.h"

namespace game_testing {

struct FrameSpec {
    int x, y, w, h, duration;
};

// A definition file: the given frames (the rest empty), the loop limit, the picture, the blend.
inline Bytes SpriteDefinition(const std::vector<FrameSpec>& frames, int loopLimit,
                              const std::string& picture, uint8_t blend = 0) {
    Bytes bytes;
    ByteWriter out(bytes);
    for (int i = 0; i < SpriteAnimeDef::kFrameCount; ++i) {
        const FrameSpec f = i < static_cast<int>(frames.size()) ? frames[i] : FrameSpec{};
        for (int v : {f.x, f.y, f.w, f.h, 0, 0, f.duration})
            out.WriteI32(v);
    }
    out.WriteI32(0);
    out.WriteI32(loopLimit);
    out.WriteU8(0);
    std::array<char, 260> name{};
    std::copy(picture.begin(), picture.end(), name.begin());
    out.WriteBytes(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    out.WriteU8(blend);
    out.WriteZeros(2);
    return bytes;
}

}  // namespace game_testing
