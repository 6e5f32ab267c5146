// Any bytes as a sprite animation definition: a short file is refused, a long one read only
// for its record, and any frame table and loop limit steps without leaving its 40 frames.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/direct_draw_surface.h"
#include "game/sprite_anime.h"
#include "platform/headless/headless_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    backend.dialogs().Clear();

    const game::ArchiveReader read = [&](std::string_view, std::vector<uint8_t>& bytes) {
        bytes.assign(data, data + size);
        return true;
    };
    // The picture "loads" (into an empty surface), so the animation runs.
    const game::PictureLoader load = [](std::string_view name, CDirectDrawSurface&) {
        return name.size() < 260;
    };
    CSpriteAnime anime;
    SpriteAnimeState state;
    CDirectDrawSurface sheet;
    const int loaded = anime.Load(state, sheet, "eye.dat", read, load);
    if (loaded != (size >= SpriteAnimeDef::kFileSize ? 1 : 0))
        __builtin_trap();
    for (int i = 0; i < 500 && state.active; ++i) {
        anime.Advance(state);
        if (state.frame < 0 || state.frame >= SpriteAnimeDef::kFrameCount)
            __builtin_trap();
    }
    anime.Draw(state, &sheet, 0, 0, 1);
    return 0;
}
