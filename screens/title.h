#pragma once
// The title screen with its intro: the first screen of the game and the place every play
// returns to.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CTitle : public CScreenTask {
public:
    CTitle() { SetClassNames("CTitle", game_texts::kLabelTitle); }

    // Opens the title, with its intro when `skipIntro` is 0. Until the title exists the game
    // starts on an empty screen.
    int Start(int skipIntro) { return 1; }

    // The title music again when it has ended; the settings screen asks for it every frame while
    // the title owns it. Until the title exists there is no title music.
    void PlayTitleBgm() {}
};
