#pragma once
// The scene replay of the extras.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CModeScene : public CScreenTask {
public:
    CModeScene() { SetClassNames("CModeScene", game_texts::kLabelModeScene); }
};
