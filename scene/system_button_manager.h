#pragma once
// The system buttons of the scene, defined by "system1.lib".
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include <cstdint>
#include <span>

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CSystemButtonManager : public CScreenTask {
public:
    CSystemButtonManager() {
        SetClassNames("CSystemButtonManager", game_texts::kLabelSystemButtonManager);
    }

    // Takes the unscrambled button definitions. Until the buttons exist there are none.
    int LoadDefinition(std::span<const uint8_t> definition) { return definition.empty() ? 0 : 1; }
};
