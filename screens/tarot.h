#pragma once
// The tarot screen: the player picks one of the cards the script laid out.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CTarot : public CScreenTask {
public:
    CTarot() { SetClassNames("CTarot", game_texts::kLabelTarot); }
};
