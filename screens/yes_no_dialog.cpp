#include "screens/yes_no_dialog.h"

#include "game/game_app.h"
#include "platform/backend.h"
#include "platform/messages.h"
#include "scene/game_main.h"

namespace {

// What the message box asks for each type; the dialog's pictures say it once they exist.
const char* QuestionOf(int type) {
    switch (type) {
        case 0:
        case 1:
        case 4:
            return game_texts::kQuitQuestion;
        case 2:
        case 3:
            return game_texts::kTitleQuestion;
        default:
            return game_texts::kConfirmQuestion;
    }
}

}  // namespace

int CYesNoManager::Open(int type) {
    if (m_shown)
        return 0;
    const bool known = type >= 0 && type <= 9;
    if (known && g_pGameApp && g_pGameApp->GetScene().GetOptions().confirmations == 0) {
        m_answer = kYes;
        return 1;
    }
    const int reply = platform::Active().GetDialogs().MessageBox(
        QuestionOf(type), game_texts::kCaption, platform::MB_YESNO | platform::MB_ICONQUESTION);
    m_answer = reply == platform::IDYES ? kYes : kNo;
    return 1;
}
