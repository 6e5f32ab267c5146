#pragma once
// The CG gallery of the extras.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CModeCg : public CScreenTask {
public:
    CModeCg() { SetClassNames("CModeCg", game_texts::kLabelModeCg); }
};
