#include "screens/extras_screen.h"

#include "game/game_app.h"
#include "game/variable_list.h"
#include "scene/game_main.h"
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
    return FadeTo(first, [this](CTask&) { return Resume(); });
}

void CExtrasScreen::StartReplay(std::string_view script, int mode) {
    Scene().StartPlay(script, {});
    Scene().SetExtrasMode(mode);
    End();
}

void CExtrasScreen::PlayTitleMusic() {
    CGameMain& scene = Scene();
    if (scene.IsSystemSoundPlaying(1))
        return;
    const bool bonus = g_pGameApp->GetVariables().GetValue(extras_texts::kBonusMusicVariable) != 0;
    scene.PlaySystemSound(1, bonus ? extras_texts::kBonusTitleMusic : extras_texts::kTitleMusic, 0,
                          0);
}

void CExtrasScreen::RestartTitle() {
    g_pGameApp->StartTitle(1);
}
