#pragma once
// The music mode of the extras.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CModeSound : public CScreenTask {
public:
    CModeSound() { SetClassNames("CModeSound", game_texts::kLabelModeSound); }
};
