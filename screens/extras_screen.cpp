/*
 * Moves the extras screens between the title, the scene and their own fades, reaching the title
 * and the scene through g_pGameApp, which has to exist by then.
 */
#include "screens/extras_screen.h"

#include "game/game_app.h"
#include "scene/game_main.h"
#include "screens/title.h"
#include "velmora_screens/extras_texts.h"

int CExtrasScreen::Resume() {
    Start(kScreenPriority);
    Scene().SetExtrasMode(CGameMain::kNormalPlay);
    return 1;
}

CGameMain& CExtrasScreen::Scene() {
    return g_pGameApp->GetScene();
}

bool CExtrasScreen::FadeIn(CDirectDrawSurface& first) {
    // The callback holds `this`, so the screen must outlive the fade.
    return FadeTo(first, [this](CTask&) { return Resume(); });
}

void CExtrasScreen::StartReplay(std::string_view script, int mode) {
    Scene().StartPlay(script, {});
    Scene().SetExtrasMode(mode);
    End();
}

void CExtrasScreen::PlayTitleMusic() {
    g_pGameApp->GetTitleScreen().PlayTitleBgm();
}

void CExtrasScreen::RestartTitle() {
    g_pGameApp->StartTitle(1);
}
