#pragma once
// The settings screen.
// The application creates it at start-up with the rest of its roster; it opens once its own work is
// built.

#include "screens/screen_base.h"
#include "velmora_game/game_texts.h"

class CConfig : public CScreenBase {
public:
    CConfig() { SetClassNames("CConfig", game_texts::kLabelConfig); }

    // Until the screen is built it never opens, so no caller waits for it.
    int Open(CTask* owner, EndCallback callback) { return 0; }
};
