#pragma once
// The scene replay of the extras.
// The application creates it at start-up with the rest of its roster; it opens once its own work is
// built.

#include "screens/screen_base.h"
#include "velmora_game/game_texts.h"

class CModeScene : public CScreenBase {
public:
    CModeScene() { SetClassNames("CModeScene", game_texts::kLabelModeScene); }

    // Until the screen is built it never opens, so no caller waits for it.
    int Open(CTask* owner, EndCallback callback, int first) { return 0; }
};
