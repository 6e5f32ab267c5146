#pragma once
// The backlog screen: the last hundred messages.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CHistory : public CScreenTask {
public:
    CHistory() { SetClassNames("CHistory", game_texts::kLabelHistory); }
};
