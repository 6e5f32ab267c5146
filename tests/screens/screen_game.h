#pragma once
// A game for the screens' tests: a small installed game built by the test, run on the headless
// backend with the test's body in place of the main loop, pictures made of colour bands, and a
// play to open the screens over.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/bmp_codec.h"
#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/screen_task.h"
#include "platform/headless/headless_backend.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"
#include "tests/game/memory_pictures.h"

namespace screens_testing {

class ScreenGame : public CGameApp {
public:
    int Main() override {
        if (StartGame())
            body();
        return 0;
    }
    std::function<void()> body;
};

// The owner of a screen opened from somewhere other than the scene, as the title is: counts the
// calls back.
class TitleLike : public CScreenTask {
public:
    int OnDone() { return ++done; }
    int done = 0;
};

// Writes `folder` and runs `body` as the game's main loop, in the game's folder.
inline void RunScreenGame(game_testing::GameFolder& folder, const std::function<void()>& body) {
    folder.Write();
    ScreenGame game;
    game.body = body;
    const auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(folder.game());
    RunGame(game);
    std::filesystem::current_path(oldDir);
}

struct Band {
    int width;
    game_testing::Rgb8 colour;
    int alpha = -1;  // -1: the picture stores no alpha plane
};

// A picture `height` high of vertical bands of colour, left to right; with an alpha plane when
// the first band gives one.
inline game_testing::Bytes BandsBmp(const std::vector<Band>& bands, int height) {
    int width = 0;
    for (const Band& band : bands)
        width += band.width;
    std::vector<uint8_t> bgr;
    std::vector<uint8_t> alpha;
    for (int y = 0; y < height; ++y) {
        for (const Band& band : bands) {
            for (int x = 0; x < band.width; ++x) {
                bgr.push_back(static_cast<uint8_t>(band.colour.b));
                bgr.push_back(static_cast<uint8_t>(band.colour.g));
                bgr.push_back(static_cast<uint8_t>(band.colour.r));
                alpha.push_back(static_cast<uint8_t>(band.alpha < 0 ? 255 : band.alpha));
            }
        }
    }
    const size_t stride = static_cast<size_t>(width) * 3;
    if (bands.empty() || bands.front().alpha < 0)
        return EncodeBmp(BmpVariant::k24, width, height, bgr.data(), stride);
    return EncodeBmp(BmpVariant::k32, width, height, bgr.data(), stride, alpha.data(),
                     static_cast<size_t>(width));
}

// Runs frames until `done` holds (at most `limit`); false when it never did.
inline bool RunUntil(CGameApp& game, const std::function<bool()>& done, int limit = 200) {
    for (int frame = 0; frame < limit; ++frame) {
        if (done())
            return true;
        if (!game.StepFrame())
            return false;
    }
    return done();
}

// The colour the player sees at (x, y) of the back surface.
inline game_testing::Rgb8 ScreenPixel(CGameApp& game, int x, int y) {
    return game_testing::PixelOf(*game.GetDraw().GetSecondarySurface(), x, y);
}

}  // namespace screens_testing
