/*
 * Runs a screen over the play one state per frame, from the fade in to the owner's callback, with
 * the right button jumping to the closing state.
 */
#include "screens/story_screen.h"

#include "engine/draw.h"
#include "game/game_app.h"

int CStoryScreen::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return WndProcClosingOnRight(hwnd, msg, wParam, lParam, {kStateClosing, true});
}

void CStoryScreen::RunOverScene() {
    if (!g_pGameApp)
        return;
    switch (m_state) {
        case kStateFadeIn: {
            // Set before the fade suspends the run, so the first frame after it already draws.
            m_state = kStateRun;
            CDirectDrawSurface& page = g_pGameApp->GetWorkPage();
            Draw(page);
            FadeInOverScene(page);
            break;
        }
        case kStateRun:
            Draw(*g_pGameApp->GetDraw().GetSecondarySurface());
            break;
        case kStateClosing:
            m_state = kStateFinish;
            FadeBackToScene();
            break;
        case kStateFinish:
            Finish();
            break;
        default:
            break;
    }
}
