#pragma once
// The flow chart of the story's branches.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CFlow : public CScreenTask {
public:
    CFlow() { SetClassNames("CFlow", game_texts::kLabelFlow); }
};
