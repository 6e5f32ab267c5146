#pragma once
// The save and load screen: ten pages of ten slots with thumbnails.
// The application creates it at start-up with the rest of its roster; it opens once its own work is
// built.

#include <string>

#include "screens/screen_base.h"
#include "velmora_game/game_texts.h"

class CSaveLoad : public CScreenBase {
public:
    CSaveLoad() { SetClassNames("CSaveLoad", game_texts::kLabelSaveLoad); }

    // Until the screen is built it never opens, so no caller waits for it.
    int Open(int mode, CTask* owner, EndCallback callback) { return 0; }
    // The save the player chose on the load screen opened from the title; empty when none.
    int GetRequestedLoadFile(std::string& name) const {
        name.clear();
        return 0;
    }
};
