#include "scene/draw_message.h"

#include "engine/qlm_app.h"
#include "engine/task_manager.h"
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
    SetOwner(nullptr);
    ClearEndCallback();
    End();
}

void CDrawMessage::Draw() {
    // The layers come with their objects: the slots' eyes and overlays, the zoom windows, the
    // message windows, then the choice list on top.
}
