/*
 * Keeps the scene's foreground on the screen as a task of its own. Start stores the surface, and
 * Draw then paints overlays, zooms and windows over it in that order until Stop.
 */
#include "scene/draw_message.h"

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "scene/game_main.h"
#include "velmora_game/game_texts.h"

CDrawMessage::CDrawMessage() {
    SetClassNames("CDrawMessage", game_texts::kLabelDrawMessage);
    SetHandler(1, &CDrawMessage::Draw);
}

void CDrawMessage::Start(CDirectDrawSurface* target) {
    target_ = target;
    CScreenTask::Start(kPriority);
    SetClicked(0);
    SetDecided(0);
}

void CDrawMessage::Stop() {
    if (!g_pApp || !g_pApp->GetTaskList().IsLinked(this))
        return;
    // Cleared before End, so that ending the task reports to nobody.
    SetOwner(nullptr);
    ClearEndCallback();
    End();
}

void CDrawMessage::Draw() {
    if (!target_ || !g_pGameApp)
        return;
    CScenePlay& play = g_pGameApp->GetScene().Play();
    play.composer.ComposeSlotsOverlay(*target_);
    play.zooms.DrawZooms(*target_, play.surfaces.dst);
    play.DrawWindows(*target_);
}
