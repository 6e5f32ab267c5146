#pragma once
// What the image commands reach beyond the slots and zoom windows: the play's pictures and its
// composer, the tables of the game (aliases, event pictures), the CG-seen bits, the weather
// record and the effects the scene starts (transitions, weather, movies).

#include <array>
#include <string_view>

class CEventCgList;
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

struct SceneImages {
    CSceneSurfaces& surfaces;
    CSceneComposer& composer;
    WeatherRecord& weather;
    const ImageServices* services = nullptr;
    const CImageAliasTable* aliases = nullptr;
    const CEventCgList* cgList = nullptr;
    CSystemData* systemData = nullptr;
};
