#pragma once
// The one modal question of the game (quit, return to title, load, overwrite, ...). Callers get
// no callback: they watch m_shown and read m_answer (1 yes, 3 no) once it has dropped to 0.
//
// Until the dialog draws its own panel, the question is asked with a yes/no message box, which
// answers before Open returns, so m_shown never rises.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CYesNoManager : public CScreenTask {
public:
    static constexpr uint32_t kPriority = 0xB0000000u;
    static constexpr int kYes = 1;
    static constexpr int kNo = 3;

    CYesNoManager() { SetClassNames("CYesNoManager", game_texts::kLabelYesNoManager); }

    // Asks question `type`; 1 when it was asked or answered, 0 when a question is already
    // shown. With the player's confirmations switched off, types 0 to 9 answer yes at once.
    int Open(int type);

    int m_shown = 0;
    int m_answer = 0;
};
