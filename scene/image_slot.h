#pragma once
// The records of the scene's pictures: an image slot (one picture or frame animation with its
// place, z-order, colour effects, shake and tweens) and a zoom window (a rectangle of the
// composed scene shown enlarged elsewhere), and what their pictures are loaded from.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/surface_view.h"
#include "game/file_source.h"
#include "game/picture_source.h"
#include "scene/motion.h"

class CAlphaPlane;
class CAnimePreloadList;
class CObjectSurface;
class CSpriteAnime;
class CViewerSurf;

namespace platform {
class Random;
}

// Colour effects and the overlay of one composed picture; stored in saved games.
struct CompositionBlock {
    uint8_t strength = 0;  // tint toward (red, green, blue) by strength / 255
    uint8_t red = 0, green = 0, blue = 0;
    int reverse = 0;  // stored and part of the emptiness test, not applied to pixels
    int mono = 0;
    int negaposi = 0;
    std::array<char, 260> overlay{};
    int overlayX = 0, overlayY = 0;

    bool HasTint() const { return strength != 0 || red != 0 || green != 0 || blue != 0; }
    bool IsEmpty() const;
};

struct ShakeRecord {
    static constexpr int kRandom = 0;
    static constexpr int kSine = 1;

    int amplitudeX = 0, amplitudeY = 0;
    int endX = 0, endY = 0;
    double phaseX = 0, phaseY = 0;
    double phaseStepX = 0, phaseStepY = 0;
    int frame = 0;
    int frames = 0;
    int active = 0;
    int spare[2] = {0, 0};
    int mode = kRandom;
};

struct ImageSlot {
    static constexpr int kPicture = 0;
    static constexpr int kAnimation = 1;

    ImageSlot();
    ~ImageSlot();
    ImageSlot(ImageSlot&&) noexcept;
    ImageSlot& operator=(ImageSlot&&) noexcept;

    int used = 0;
    int visible = 0;
    int composed = 0;  // draws its composed picture
    int x = 0, y = 0;
    int shakeX = 0, shakeY = 0;
    int alpha = 255;  // used while the fade runs
    int z = 0;
    int kind = kPicture;
    std::unique_ptr<CObjectSurface> surface;
    CompositionBlock composition;
    Tween2 move;
    Tween2 fade;
    ShakeRecord shake;
    Tween2 rate;
};

struct ZoomObject {
    ZoomObject();
    ~ZoomObject();
    ZoomObject(ZoomObject&&) noexcept;
    ZoomObject& operator=(ZoomObject&&) noexcept;

    int used = 0;
    int visible = 0;
    int flag = 0;
    Rect dst;
    Rect src;
    int alpha = 255;
    std::unique_ptr<CObjectSurface> surface;  // its picture is the zoomed image, 1024 x 768
    CompositionBlock composition;             // only the tint and negaposi apply
    Tween2 srcPos, dstPos, srcSize, dstSize, fade;
};

// Where the scene's pictures come from: the picture archives, the data archive (animation
// files and definitions), the preload list and the shared random sequence (eye blinks, shakes).
struct ImageServices {
    game::PictureLoader loadPicture;
    // A picture's blue channel as an 8-bit plane (masks and highlights).
    std::function<bool(std::string_view name, CAlphaPlane& plane)> loadAlphaPlane;
    game::ArchiveReader readData;
    game::ErrorLog log;
    CAnimePreloadList* preloads = nullptr;
    const CSpriteAnime* sprites = nullptr;
    platform::Random* random = nullptr;
    CViewerSurf* surfaceViewer = nullptr;  // lists the slots' and zooms' object surfaces
};
