#pragma once
// The scene's foreground: the message windows drawn above the picture.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CDrawMessage : public CScreenTask {
public:
    CDrawMessage() { SetClassNames("CDrawMessage", game_texts::kLabelDrawMessage); }
};
