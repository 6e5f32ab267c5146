#pragma once
// The affection screen: how much each heroine likes the player.
// The application creates it at start-up with the rest of its roster; it opens once its own work is
// built.

#include "screens/screen_base.h"
#include "velmora_game/game_texts.h"

class CLoveStatus : public CScreenBase {
public:
    CLoveStatus() { SetClassNames("CLoveStatus", game_texts::kLabelLoveStatus); }

    // Until the screen is built it never opens, so no caller waits for it.
    int Open(CTask* owner, EndCallback callback) { return 0; }
};
