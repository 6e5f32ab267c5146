/*
 * Wraps the active platform's timer service and remembers one id, where 0 means nothing is armed
 * and Kill does nothing.
 */
#include "engine/mm_timer.h"

#include "platform/backend.h"

CMmTimer::CMmTimer() : timers_(platform::Active().GetTimers()) {}

CMmTimer::~CMmTimer() {
    Kill();
}

void CMmTimer::Start(uint32_t delayMs, platform::TimerService::Callback callback, void* user) {
    id_ = timers_.Start(delayMs, callback, user);
}

void CMmTimer::Kill() {
    if (id_ == 0)
        return;
    timers_.Kill(id_);
    id_ = 0;
}
