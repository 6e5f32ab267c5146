#pragma once
// The affection screen: how much each heroine likes the player.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CLoveStatus : public CScreenTask {
public:
    CLoveStatus() { SetClassNames("CLoveStatus", game_texts::kLabelLoveStatus); }
};
