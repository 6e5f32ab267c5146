#pragma once
// What the screens the play opens over the scene share (the flow chart, the affection screen and
// the tarot): they fade in over the scene's picture, draw onto the back surface each frame, fade
// back to the scene once they close and end there.

#include "screens/screen_base.h"

class CStoryScreen : public CScreenBase {
public:
    // The right button closes the screen, unless the dialog takes it.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

protected:
    static constexpr int kStateFadeIn = 0;
    static constexpr int kStateRun = 1;
    static constexpr int kStateClosing = 3;
    static constexpr int kStateFinish = 4;

    // Phase 1 of a screen whose every frame is its Draw: the fade in, the frames, the fade back
    // and the end.
    void RunOverScene();
    virtual void Draw(CDirectDrawSurface& target) = 0;
};
