#pragma once
// Sprite-sheet animation: up to 40 rectangles of one picture shown in turn, each for a number of
// frames, looping a number of times or for ever. The definition is a fixed 1392-byte file of the
// data archive; the running state is a record its owner keeps (the eye animation of an object
// surface, the effect templates). CSpriteAnime holds nothing: its operations work on the record.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/file_source.h"
#include "game/picture_source.h"

class CDirectDrawSurface;

struct SpriteFrame {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t spare[2] = {0, 0};  // stored, not read
    int32_t duration = 0;       // the frame stays for duration + 1 advances
};

// The definition file, field by field.
struct SpriteAnimeDef {
    static constexpr size_t kFileSize = 1392;
    static constexpr int kFrameCount = 40;
    static constexpr int kScreenBlend = 1;

    std::array<SpriteFrame, kFrameCount> frames{};
    int32_t spare = 0;
    int32_t loopLimit = 0;  // 0 loops for ever; n ends the animation after n counted passes
    uint8_t spareByte = 0;
    std::array<char, 260> picture{};  // always terminated
    uint8_t blend = 0;                // 1 screen blend, else through the picture's alpha

    // Reads a definition; false for one shorter than the record (nothing is taken from it).
    static bool Parse(std::span<const uint8_t> bytes, SpriteAnimeDef& out);
};

struct SpriteAnimeState {
    int active = 0;
    int tick = 0;  // advances spent on the current frame
    int frame = 0;
    int loops = 0;
    int offsetX = 0, offsetY = 0;  // the owner's drawing offset
    SpriteAnimeDef def;
    CDirectDrawSurface* picture = nullptr;  // the owner's surface that holds the sheet
};

class CSpriteAnime {
public:
    static constexpr const char* kClassName = "CSpriteAnime";

    // Reads the definition `file` and loads its picture into `surface`; the animation runs when
    // the picture loaded. 0 when the file cannot be read or is shorter than a definition, else 1.
    int Load(SpriteAnimeState& state, CDirectDrawSurface& surface, std::string_view file,
             const game::ArchiveReader& read, const game::PictureLoader& load) const;
    // The same from the application's data and picture archives.
    int Load(SpriteAnimeState& state, CDirectDrawSurface& surface, std::string_view file) const;
    // Stops the animation and releases its picture; 0.
    int Unload(SpriteAnimeState& state, CDirectDrawSurface& surface) const;
    // Back to the first frame; 1.
    int Rewind(SpriteAnimeState& state) const;
    // One advance; 1.
    int Advance(SpriteAnimeState& state) const;
    // Draws the current frame at (x, y) of `target`, then advances when `advance` is 1. 0 when
    // the animation does not run or there is nothing to draw with, else 1.
    int Draw(SpriteAnimeState& state, CDirectDrawSurface* target, int x, int y, int advance) const;
};
