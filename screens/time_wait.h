#pragma once
// The timed wait of the title's intro: a task that ends after a given time, or at the player's
// click while input is enabled, and then calls its owner back. Its time follows the same
// 256-step rule as the transitions, so that a wait and a fade of one length end together
// (2000 ms lasts 1785 ms, 1000 ms lasts 765 ms).

#include <cstdint>
#include <type_traits>

#include "game/screen_task.h"
#include "presentation/transitions.h"

class CTimeWait : public CScreenTask {
public:
    CTimeWait();

    // Waits `ms` (0 counts as 1), then ends and calls `callback` on `owner`. Answers 1.
    template <typename Owner>
    int Start(uint32_t ms, std::type_identity_t<Owner>* owner, int (Owner::*callback)()) {
        return StartWait(ms, owner, CallbackOf(callback));
    }
    // Phase 1: ends on a click, or once all 255 steps have passed.
    void Update();

private:
    int StartWait(uint32_t ms, CTask* owner, EndCallback callback);

    TransitionClock m_clock;
};
