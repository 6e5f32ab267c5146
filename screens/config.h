#pragma once
// The settings screen.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CConfig : public CScreenTask {
public:
    CConfig() { SetClassNames("CConfig", game_texts::kLabelConfig); }
};
