#pragma once
// The flow chart of the story's branches.
// The application creates it at start-up with the rest of its roster; it opens once its own work is
// built.

#include "screens/screen_base.h"
#include "velmora_game/game_texts.h"

class CFlow : public CScreenBase {
public:
    CFlow() { SetClassNames("CFlow", game_texts::kLabelFlow); }

    // Until the screen is built it never opens, so no caller waits for it.
    int Open(CTask* owner, EndCallback callback, int fromStart) { return 0; }
};
