#pragma once
// The pictures a play draws with: `Dst` holds the composed slots (an unchanged scene is one copy
// of it a frame), `Src` the screen before a change while a transition runs, and ten work
// surfaces (0 and 2 screen-sized scratch pictures, 2 receiving the movie frame, 4 a 256 x 36
// picture with an alpha plane, the rest loaded by the windows and choices).

#include <array>

#include "engine/direct_draw_surface.h"

struct CSceneSurfaces {
    static constexpr int kWorkCount = 10;
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // The play's pictures made and filled black.
    void Create();
    void Release();

    CDirectDrawSurface dst;
    CDirectDrawSurface src;
    std::array<CDirectDrawSurface, kWorkCount> work;
    // The mask of the mask transitions.
    CAlphaPlane maskPlane;
};

// Makes `surface` w x h (released first when it held a picture) filled with one colour; 1.
int CreateFilledSurface(CDirectDrawSurface& surface, int w, int h, uint8_t r, uint8_t g, uint8_t b);
