#include "screens/time_wait.h"

#include "engine/timer_resolution.h"

namespace {

constexpr uint32_t kSteps = 256;
constexpr uint32_t kLastStep = 255;

}  // namespace

CTimeWait::CTimeWait() {
    SetClassNames("CTimeWait", "CTimeWait");
    SetHandler(1, &CTimeWait::Update);
}

int CTimeWait::StartWait(uint32_t ms, CTask* owner, EndCallback callback) {
    m_clock.Set(ms, kSteps, GetTime());
    SetClicked(0);
    SetOwner(owner);
    SetEndCallback(callback);
    CScreenTask::Start(kScreenPriority);
    // A wait that ended earlier in this phase is still listed with its kill flag set, which
    // would take the new wait out of the list at the end of the phase.
    SetKill(0);
    return 1;
}

void CTimeWait::Update() {
    if (GetDecided() || m_clock.Step(GetTime(), kLastStep) >= kLastStep)
        End();
}
