/*
 * Starts replays of story scenes from a paged grid of cells, using the layout, pictures and list
 * named in kLook. The base class supplies the grid, while this class decides which cells are
 * unlocked, what a click does and how the states advance. Closing restarts the title after the
 * grid has finished.
 */
#include "screens/scene_replay.h"

#include "game/game_app.h"
#include "platform/messages.h"
#include "scene/game_main.h"
#include "velmora_screens/extras_texts.h"

namespace {

constexpr CellGridLook kLook = {
    extras_texts::kReplayLayout, extras_texts::kReplayChips, extras_texts::kReplayBackground,
    extras_texts::kReplayThumbs, extras_texts::kReplayList,  960,
    CModeScene::kPagesShown,
};

}  // namespace

CModeScene::CModeScene() : CCellGridScreen(kLook, kListForm) {
    SetClassNames("CModeScene", game_texts::kLabelModeScene);
    SetHandler(0, &CModeScene::HitTest);
    SetHandler(1, &CModeScene::Update);
}

int CModeScene::Open(CTask* owner, EndCallback callback, int first) {
    if (!OpenGrid(owner, std::move(callback), first))
        return 0;
    m_chosen = 0;
    return 1;
}

// One variable of the cell equal to 1 is enough to unlock it.
int CModeScene::IsUnlocked(int page, int cell) const {
    return AnyVariableIsOne(CellOf(page, cell)) ? 1 : 0;
}

void CModeScene::OnClose() {
    m_state = kClosing;
}

// Remembers the cell, stops channels 0 and 1, and replays the script named by that cell on the
// page now shown.
void CModeScene::OnCell(int cell) {
    m_chosen = cell;
    Scene().StopSystemSound(0, 0);
    Scene().StopSystemSound(1, 1000);
    StartReplay(CellOf(m_page, cell).name, CGameMain::kSceneReplay);
}

void CModeScene::Update() {
    switch (m_state) {
        case kFadeIn: {
            PlayTitleMusic();
            CDirectDrawSurface& work = g_pGameApp->GetWorkPage();
            DrawGrid(work);
            m_state = kRun;
            FadeIn(work);
            break;
        }
        case kRun:
            DrawGrid(*g_pGameApp->GetDraw().GetSecondarySurface());
            break;
        // Uses up one pass, so the task finishes on the next one.
        case kClosing:
            m_state = kFinishing;
            break;
        case kFinishing:
            FinishWithTitleMusic();
            RestartTitle();
            break;
        default:
            break;
    }
}

int CModeScene::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return WndProcClosingOnRight(hwnd, msg, wParam, lParam, {kClosing, true});
}
