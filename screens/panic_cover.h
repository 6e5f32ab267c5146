#pragma once
// The panic cover: while active, the last thing drawn each frame is the prepared picture over
// the whole screen.
// The application creates it at start-up with the rest of its roster; its drawing comes with
// the change that builds it.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CDirectDrawSurface;

class CPanicManager : public CScreenTask {
public:
    static constexpr uint32_t kPriority = 0xFFFFFFFDu;

    CPanicManager() { SetClassNames("CPanicManager", game_texts::kLabelPanicManager); }

    // Runs for the whole game just before the display's flip, covering `target` with `source`
    // while active.
    int Start(CDirectDrawSurface* target, CDirectDrawSurface* source) {
        const int result = CScreenTask::Start(kPriority);
        target_ = target;
        source_ = source;
        active_ = 0;
        return result;
    }
    int IsActive() const { return active_; }

private:
    int active_ = 0;
    CDirectDrawSurface* target_ = nullptr;
    CDirectDrawSurface* source_ = nullptr;
};
