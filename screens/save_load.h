#pragma once
// The save and load screen: ten pages of ten slots with thumbnails.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CSaveLoad : public CScreenTask {
public:
    CSaveLoad() { SetClassNames("CSaveLoad", game_texts::kLabelSaveLoad); }
};
