#pragma once
// The treasure collection.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CModeRemix : public CScreenTask {
public:
    CModeRemix() { SetClassNames("CModeRemix", game_texts::kLabelModeRemix); }
};
