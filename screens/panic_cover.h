#pragma once
// The panic cover: while active, the last thing drawn each frame is the prepared picture over
// the whole screen. It runs for the whole game after every screen, the scene and the dialog, and
// just before the display's flip, so nothing drawn that frame shows through.
//
// Nothing in the game turns it on: SetActive is how a test (or a later key) does.

#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

class CDirectDrawSurface;

class CPanicManager : public CScreenTask {
public:
    static constexpr uint32_t kPriority = 0xFFFFFFFDu;

    CPanicManager();

    // Runs for the whole game, covering `target` with `source` while active; starts inactive.
    int Start(CDirectDrawSurface* target, CDirectDrawSurface* source);
    int IsActive() const { return active_; }
    void SetActive(int active) { active_ = active ? 1 : 0; }

    // Phase 1: the cover, when active and both pictures exist.
    void Draw();

private:
    int active_ = 0;
    CDirectDrawSurface* target_ = nullptr;
    CDirectDrawSurface* source_ = nullptr;
};
