#pragma once
// CDraw: the program's display. Everything the game shows is drawn in phase 1 into one back
// surface; CDraw is also the task "CDraw::Flip", whose phase-0 handler presents the back surface
// and then waits out the rest of the frame. It runs last in phase 0, so a pass presents what
// phase 1 drew in the pass before. It switches between the window and full screen, plain or in
// the wide layout (a 1280-wide screen with the 1024-wide picture at x 128 between black bars),
// and rebuilds the surfaces when the display changes.

#include <cstdint>

#include "engine/dib.h"
#include "engine/direct_draw_surface.h"
#include "engine/display_mode.h"
#include "engine/frame_rate.h"
#include "engine/task.h"
#include "engine/wide_layout.h"

class CQLMWindow;

// Copies the w x h block at (sx, sy) of `source` to (dx, dy) of the screen, converting it to
// the screen's format when it is in another. The block is first clipped to the source. 0, or a
// display error when the screen refuses it, 1 when the screen's format is not one we draw in.
int ShowOnScreen(const DeviceContext& source, int sx, int sy, int w, int h, int dx, int dy);

class CDraw : public CTask, public CDisplayMode {
public:
    // The task's place: last of phase 0.
    static constexpr uint32_t kFlipPriority = 0xFFFFFFFE;

    CDraw();
    ~CDraw() override;

    // Brings the display up on `window` at `width` x `height`: the display manager, the
    // primary surface, the back surface (wide when `wide` is 1; a 24-bit picture when it cannot
    // be made), the receivers, 30 frames a second. Always answers 1.
    int Init(CQLMWindow& window, int width, int height, int fullScreen, unsigned caps, int gdiOnly,
             int wide);

    // The task's phase-0 handler: presents (unless told not to) and paces.
    void Flip();
    // Copies the back surface's dirty part to the screen (the whole in the wide layout).
    void Present();
    void PresentGDI();

    // 1 full screen, 0 the window. All answer 0.
    int SetDisplayMode(int fullScreen);
    int SetDisplayModeWide(int fullScreen);
    int SetDisplayModeGDI(int fullScreen);
    int IsSwitching() const { return switching_; }

    // While 1 the screen keeps its last picture and only the pacing goes on.
    void SetSkipPresent(int flag) { skipPresent_ = flag; }
    // 30 in play, 0 (no pacing) in skip mode.
    void SetFrameRate(unsigned fps) { frameRate_.SetFps(fps); }

    // The wide layout's sizes, set by the application before Init.
    void SetWideLayout(int pictureWidth, int wideWidth, int wideHeight) {
        wide_.Set(pictureWidth, wideWidth, wideHeight);
    }
    WideLayout& GetWideLayout() { return wide_; }
    int IsWideActive() const { return wide_.active; }
    int GetWideOffsetX() const { return wide_.offsetX; }

    // Every drawing part of the program draws into this surface.
    CDirectDrawSurface* GetSecondarySurface() { return &back_; }
    CDirectDrawSurface* GetPrimarySurface() { return &primary_; }

    // Full-screen fall-back on deactivation, rebuilding on display changes (the display-mode
    // part's handling runs first). Answers 0.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    // Copies the back surface into `picture` (made at its size); false when nothing was kept.
    bool KeepPicture(CDIB& picture);
    // Copies `picture` into the back surface, all of which is then shown again.
    void PutPictureBack(CDIB& picture);
    // Switches the screen keeping the back surface's picture across the rebuild.
    void SwitchScreen(int screenWidth, int screenHeight, bool fullScreen);
    // Blits a block of the back surface to the screen; a display error, or 0.
    int BlitBack(int sx, int sy, int w, int h, int dx, int dy);

    int skipPresent_ = 0;
    int switching_ = 0;
    CFrameRate frameRate_;
    CDirectDrawSurface primary_;
    CDirectDrawSurface back_;
    CDIB saved_;
    int wideCapable_ = 0;
    WideLayout wide_;
};
