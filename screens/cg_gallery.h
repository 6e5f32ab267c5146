#pragma once
// The CG gallery of the extras.
// The application creates it at start-up with the rest of its roster; it opens once its own work is
// built.

#include "screens/screen_base.h"
#include "velmora_game/game_texts.h"

class CModeCg : public CScreenBase {
public:
    CModeCg() { SetClassNames("CModeCg", game_texts::kLabelModeCg); }

    // Until the screen is built it never opens, so no caller waits for it.
    int Open(CTask* owner, EndCallback callback, int first) { return 0; }
};
