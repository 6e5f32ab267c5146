/*
 * Plays sprite-sheet animations from a definition parsed out of a byte record. Loading fills the
 * caller's state with the definition and has the sheet put into the caller's surface; drawing then
 * copies the current frame's rectangle from it and can step the state on. The state holds only a
 * pointer to that surface, so the surface must outlive its use in Draw. The active flag gates
 * drawing, while Advance itself does not test it.
 */
#include "game/sprite_anime.h"

#include <vector>

#include "engine/blit/blitters.h"
#include "engine/byte_io.h"
#include "engine/direct_draw_surface.h"
#include "game/game_app.h"
#include "platform/text.h"

bool SpriteAnimeDef::Parse(std::span<const uint8_t> bytes, SpriteAnimeDef& out) {
    out = SpriteAnimeDef{};
    // The fields read below take 40 * 28 + 4 + 4 + 1 + 260 + 1 = 1390 bytes; the last two of the
    // 1392 are required but not read.
    if (bytes.size() < kFileSize)
        return false;
    ByteReader in(bytes);
    SpriteAnimeDef def;
    for (SpriteFrame& f : def.frames) {
        in.ReadI32(f.x);
        in.ReadI32(f.y);
        in.ReadI32(f.width);
        in.ReadI32(f.height);
        in.ReadI32(f.spare[0]);
        in.ReadI32(f.spare[1]);
        in.ReadI32(f.duration);
    }
    in.ReadI32(def.spare);
    in.ReadI32(def.loopLimit);
    in.ReadU8(def.spareByte);
    in.ReadBytes(def.picture.data(), def.picture.size());
    // A name that fills its field is cut so that it ends inside it.
    def.picture.back() = '\0';
    in.ReadU8(def.blend);
    out = def;
    return true;
}

int CSpriteAnime::Load(SpriteAnimeState& state, CDirectDrawSurface& surface, std::string_view file,
                       const game::ArchiveReader& read, const game::PictureLoader& load) const {
    state.active = 0;
    state.tick = 0;
    state.frame = 0;
    state.loops = 0;
    state.def = SpriteAnimeDef{};
    std::vector<uint8_t> bytes;
    if (!read || !read(file, bytes) || !SpriteAnimeDef::Parse(bytes, state.def))
        return 0;
    // A picture that fails to load still gives 1: the definition stays in the state, but active
    // remains 0 and Draw refuses it.
    if (load && load(platform::FieldText(state.def.picture), surface)) {
        state.picture = &surface;
        state.active = 1;
    }
    return 1;
}

int CSpriteAnime::Load(SpriteAnimeState& state, CDirectDrawSurface& surface,
                       std::string_view file) const {
    if (!g_pGameApp)
        return 0;
    return Load(state, surface, file, g_pGameApp->ReaderOf(CGameApp::kDataArchive),
                game::AppPictureLoader());
}

int CSpriteAnime::Unload(SpriteAnimeState& state, CDirectDrawSurface& surface) const {
    state.active = 0;
    state.tick = 0;
    state.frame = 0;
    state.def = SpriteAnimeDef{};
    surface.Release();
    return 0;
}

// Leaves loops and active as they are, so an animation that has stopped does not run again through
// this call.
int CSpriteAnime::Rewind(SpriteAnimeState& state) const {
    state.tick = 0;
    state.frame = 0;
    return 1;
}

int CSpriteAnime::Advance(SpriteAnimeState& state) const {
    constexpr int kFrames = SpriteAnimeDef::kFrameCount;
    // A frame index from a saved or damaged record never indexes outside the table.
    if (state.frame < 0 || state.frame >= kFrames)
        state.frame = 0;
    // With duration 2, two advances raise tick to 2 and the third moves on; 0 or less moves on at
    // once.
    if (state.def.frames[state.frame].duration > state.tick) {
        ++state.tick;
        return 1;
    }
    state.tick = 0;
    if (++state.frame >= kFrames)
        state.frame = 0;
    // Width 0 or less marks an unused entry, so gaps in the table are stepped over. With only
    // frames 0 to 4 used, leaving 4 runs the index up to 40.
    while (state.frame < kFrames && state.def.frames[state.frame].width <= 0)
        ++state.frame;
    if (state.frame < kFrames)
        return 1;
    // Past the last used frame: one pass is done. Frame 0 is shown next even when it is empty.
    state.frame = 0;
    if (state.def.loopLimit == 0)
        return 1;
    // With loopLimit 2, the first two arrivals here raise loops to 1 and 2, and the third clears
    // active.
    if (state.loops < state.def.loopLimit)
        ++state.loops;
    else
        state.active = 0;
    return 1;
}

int CSpriteAnime::Draw(SpriteAnimeState& state, CDirectDrawSurface* target, int x, int y,
                       int advance) const {
    if (!state.active || !state.picture || !target)
        return 0;
    if (state.frame < 0 || state.frame >= SpriteAnimeDef::kFrameCount)
        state.frame = 0;
    const SpriteFrame& f = state.def.frames[state.frame];
    if (state.def.blend == SpriteAnimeDef::kScreenBlend)
        target->ScreenBlt(x, y, f.width, f.height, *state.picture, f.x, f.y);
    else
        target->BitBlt(x, y, f.width, f.height, *state.picture, f.x, f.y, blit::kModeAlpha);
    // Stepping comes after the blit, so frame 0 is seen before any advance; other values of
    // advance redraw the same frame.
    if (advance == 1)
        Advance(state);
    return 1;
}
