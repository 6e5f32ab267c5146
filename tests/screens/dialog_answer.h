#pragma once
// Answers the yes/no dialog as a player at the keyboard does: waits for the panel to fade in,
// picks the answer with an arrow key and confirms it with Enter.

#include <cstdint>

#include "game/game_app.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "screens/yes_no_dialog.h"

namespace screens_testing {

// Runs frames until the dialog takes answers (at most `limit`): faded in, and past its first
// hit test, which sets the answer from the mouse. False when it never did or the game ended.
inline bool RunUntilTheDialogAnswers(CGameApp& game, int limit = 30) {
    for (int frame = 0; frame < limit; ++frame) {
        const CYesNoManager& dialog = game.GetYesNo();
        if (dialog.m_shown && dialog.m_alpha >= 255 && dialog.m_moved == 0)
            return true;
        if (!game.StepFrame())
            return false;
    }
    return false;
}

// Queues the keys that answer the shown dialog with `answer` (CYesNoManager::kYes or kNo).
inline void PressAnswer(platform::headless::HeadlessBackend& backend, int answer) {
    const uint32_t arrow = answer == CYesNoManager::kYes ? platform::VK_LEFT : platform::VK_RIGHT;
    backend.window().PushKey(arrow, true);
    backend.window().PushKey(arrow, false);
    backend.window().PushKey(platform::VK_RETURN, true);
    backend.window().PushKey(platform::VK_RETURN, false);
}

// Answers the dialog and runs frames until it has faded out (at most `limit`). Answers what
// the last StepFrame answered: false when the answer ended the game.
inline bool AnswerTheDialog(CGameApp& game, platform::headless::HeadlessBackend& backend,
                            int answer, int limit = 30) {
    if (!RunUntilTheDialogAnswers(game))
        return false;
    PressAnswer(backend, answer);
    for (int frame = 0; frame < limit; ++frame) {
        if (!game.StepFrame())
            return false;
        if (!game.GetYesNo().m_shown)
            return true;
    }
    return true;
}

}  // namespace screens_testing
