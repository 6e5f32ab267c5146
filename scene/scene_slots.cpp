#include "scene/scene_slots.h"

#include <algorithm>

void CSceneSlots::Create(int count) {
    count_ = std::max(count, 0);
    scopeLevel_ = 0;
    scopeTarget_ = 0;
    sceneChanged = 0;
}

void CSceneSlots::Release() {
    count_ = 0;
}

void CSceneSlots::SetScope(bool on, bool immediate) {
    scopeTarget_ = on ? 1 : 0;
    if (immediate)
        scopeLevel_ = on ? kScopeFull : 0;
}

void CSceneSlots::StepScope() {
    if (scopeTarget_ == 1)
        scopeLevel_ = std::min(scopeLevel_ + kScopeStep, kScopeFull);
    else
        scopeLevel_ = std::max(scopeLevel_ - kScopeStep, 0);
}
