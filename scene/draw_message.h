#pragma once
// The scene's foreground: the eye animations and overlays of the image slots, the zoom windows,
// the message windows and the choice list, drawn by a task of its own above the scene, so that
// screens opened over the scene run between the scene's picture and its text. It lives exactly
// as long as a play.

#include "game/screen_task.h"

class CDirectDrawSurface;

class CDrawMessage : public CScreenTask {
public:
    static constexpr uint32_t kPriority = 0x90000000u;

    CDrawMessage();

    // Draws into `target` from now on, as a task above the scene.
    void Start(CDirectDrawSurface* target);
    // Ends the task when it runs; nobody is called back.
    void Stop();
    // Phase 1.
    void Draw();

    CDirectDrawSurface* GetTarget() const { return target_; }

private:
    CDirectDrawSurface* target_ = nullptr;
};
