#pragma once
// The scene's pictures without the scene: slots, zoom windows, the play's surfaces and the
// composer over pictures and files made in memory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/anime_preload_list.h"
#include "game/sprite_anime.h"
#include "platform/random.h"
#include "scene/object_surface.h"
#include "scene/scene_composer.h"
#include "scene/scene_slots.h"
#include "scene/scene_surfaces.h"
#include "scene/scene_zooms.h"
#include "tests/game/memory_pictures.h"

namespace game_testing {

// Blends round either way, as the processor's extensions do: one step apart is the same colour.
inline testing::AssertionResult Near(const Rgb8& actual, const Rgb8& expected) {
    if (std::abs(actual.r - expected.r) <= 1 && std::abs(actual.g - expected.g) <= 1 &&
        std::abs(actual.b - expected.b) <= 1) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << actual << " is not " << expected;
}

}  // namespace game_testing

namespace scene_test {

using game_testing::Picture;
using game_testing::PixelOf;
using game_testing::Rgb8;

class ImageFixture {
public:
    ImageFixture() {
        services.loadPicture = pictures.Loader();
        services.loadAlphaPlane = [this](std::string_view name, CAlphaPlane& plane) {
            plane.Destroy();
            return pictures.Archive().Exists(name) &&
                   plane.LoadImage(std::string(name), &pictures.Archive()) == 0;
        };
        services.readData = pictures.Reader();
        services.preloads = &preloads;
        services.sprites = &sprites;
        services.random = &random;
        slots.SetServices(&services);
        zooms.SetServices(&services);
    }

    // The play's surfaces and `count` slots, as a new play makes them.
    void Create(int count = CSceneSlots::kDefaultSlots) {
        surfaces.Create();
        slots.Create(count);
    }
    // Slot `n` shows `picture` at (x, y).
    ImageSlot& Show(int n, const std::string& picture, int x = 0, int y = 0) {
        ImageSlot& slot = *slots.Get(n);
        slots.Control().LoadImage(&slot, picture);
        slots.Control().SetVisible(&slot, 1);
        slots.Control().SetPos(&slot, x, y);
        slots.sceneChanged = 1;
        return slot;
    }
    // One frame of the scene into the screen.
    void Render() { composer.RenderScene(screen(), 0, 0); }
    CDirectDrawSurface& screen() {
        if (!screen_.GetDDSurface())
            screen_.Create(CSceneSurfaces::kWidth, CSceneSurfaces::kHeight, kSystemMemory);
        return screen_;
    }
    Rgb8 At(int x, int y) { return PixelOf(screen(), x, y); }

    game_testing::MemoryPictures pictures;
    platform::Random random;
    CAnimePreloadList preloads;
    CSpriteAnime sprites;
    ImageServices services;
    CSceneSlots slots;
    CSceneZooms zooms;
    CSceneSurfaces surfaces;
    CSceneComposer composer{slots, zooms, surfaces, random};

private:
    CDirectDrawSurface screen_;
};

}  // namespace scene_test
