#pragma once
// What the image commands reach beyond the slots and zoom windows: the play's pictures and its
// composer, the tables of the game (aliases, event pictures), the CG-seen bits, the weather
// record and the effects the scene starts (transitions, weather, movies).

#include <array>
#include <cstdint>
#include <string_view>

#include "game/picture_source.h"

class CAlphaPlane;
class CDirectDrawSurface;
class CEasyLeaf;
class CEasyRain;
class CEasySnow;
class CEventCgList;
class CMovieDxShow;
class CImageAliasTable;
class CSceneComposer;
class CSystemData;
struct CSceneSurfaces;
struct ImageServices;

// Rain, snow and leaves: on flag, then power, speed, angle and randomness. Saved games hand them
// back to the effects.
struct WeatherRecord {
    using Group = std::array<int, 5>;
    static constexpr int kOn = 0, kPower = 1, kSpeed = 2, kAngle = 3, kSpread = 4;

    Group rain{0, 100, 0, 0, 5};
    Group snow{0, 1000, 0, 0, 5};
    Group leaf{0, 300, 5, 10, 10};
};

// The movie the script started; stored in saved games.
struct MovieRecord {
    int loop = 0;
    int paused = 0;
    std::array<char, 32> path{};
    std::array<char, 32> still{};
};

// The transitions of Update, by the type the script names.
enum class TransitionType {
    kCross,
    kMaskCross,
    kMaskCrossReverse,
    kWipe,
    kCircle,
    kBlind,
    kWater,
    kNoise,
    kImageCross,
    kImageCrossDirection,
    kImageBlind,
    kPattern,
};

// One transition from `Src` to `Dst` on the screen, as Update asks for it.
struct SceneTransition {
    TransitionType type = TransitionType::kCross;
    uint32_t ms = 0;
    const CAlphaPlane* mask = nullptr;  // mask and gradient types
    int direction = 0;                  // ImageCross with a side: 0 left, 1 top, 2 right, 3 bottom
    int frames = 0, cellWidth = 0, cellHeight = 0;  // Pattern
    CDirectDrawSurface* pattern = nullptr;
};

// The weather effects and what they draw on.
struct WeatherEffects {
    CEasyRain* rain = nullptr;
    CEasySnow* snow = nullptr;
    CEasyLeaf* leaf = nullptr;
    CDirectDrawSurface* target = nullptr;
    game::PictureLoader loadPicture;
};

// The effects the scene's task starts for the image commands.
class ImageHost {
public:
    virtual ~ImageHost() = default;
    // Starts `transition`; true when it runs, and the scene's task then ends until it is over.
    virtual bool StartTransition(const SceneTransition& transition) = 0;
    virtual WeatherEffects Weather() = 0;
    virtual CMovieDxShow* Movie() = 0;
    // Movies are MPEG files ("_m.bmp"), else the other kind ("_w.bmp").
    virtual bool IsMpgMovie() const = 0;
};

struct SceneImages {
    CSceneSurfaces& surfaces;
    CSceneComposer& composer;
    WeatherRecord& weather;
    const ImageServices* services = nullptr;
    const CImageAliasTable* aliases = nullptr;
    const CEventCgList* cgList = nullptr;
    CSystemData* systemData = nullptr;
    MovieRecord* movie = nullptr;
    ImageHost* host = nullptr;
};
