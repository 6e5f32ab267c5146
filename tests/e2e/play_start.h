#pragma once
// A play starts behind the scene's opening cross-fade: the scene task runs again once the fade
// has called it back.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "scene/game_main.h"
#include "tests/game/game_folder.h"

namespace e2e {

// Runs `game` to its end from the game folder `folder`, as the program is started there.
inline void RunIn(const game_testing::GameFolder& folder, CGameApp& game) {
    const std::filesystem::path oldDir = std::filesystem::current_path();
    std::filesystem::current_path(folder.game());
    RunGame(game);
    std::filesystem::current_path(oldDir);
}

// Starts a play of `script` and runs frames until the scene runs; false when it did not within
// `limit` frames (or the game ended).
inline bool StartPlayAfterFade(CGameApp& game, std::string_view script, uint64_t limit = 100) {
    game.GetScene().StartPlay(script, {});
    // The scene hands over to its fade within the first frame.
    for (uint64_t frame = 0; frame < limit; ++frame) {
        if (!game.StepFrame())
            return false;
        if (game.GetTaskList().IsLinked(&game.GetScene()))
            return true;
    }
    return false;
}

}  // namespace e2e
