/*
 * Keeps the two surface pointers given to Start and, while the active flag is set, copies the
 * source over the target on each Draw. It owns neither surface, so both must outlive its use of
 * them.
 */
#include "screens/panic_cover.h"

#include "engine/direct_draw_surface.h"
#include "game/game_app.h"

CPanicManager::CPanicManager() {
    SetClassNames("CPanicManager", game_texts::kLabelPanicManager);
    SetHandler(1, &CPanicManager::Draw);
}

int CPanicManager::Start(CDirectDrawSurface* target, CDirectDrawSurface* source) {
    const int result = CScreenTask::Start(kPriority);
    target_ = target;
    source_ = source;
    active_ = 0;
    return result;
}

void CPanicManager::Draw() {
    if (!active_ || !target_ || !source_ || !target_->GetDDSurface() || !source_->GetDDSurface())
        return;
    target_->BitBlt(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, *source_, 0, 0, 0);
}
