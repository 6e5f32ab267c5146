#pragma once
// The tarot screen: the player picks one of the cards the script laid out.
// The application creates it at start-up with the rest of its roster; it opens once its own work is
// built.

#include "screens/screen_base.h"
#include "velmora_game/game_texts.h"

class CTarot : public CScreenBase {
public:
    CTarot() { SetClassNames("CTarot", game_texts::kLabelTarot); }

    // Until the screen is built it never opens, so no caller waits for it.
    int Open(CTask* owner, EndCallback callback) { return 0; }
};
