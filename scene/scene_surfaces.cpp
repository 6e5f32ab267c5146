/*
 * Makes and frees the system-memory pictures a play draws with; Release also covers the work slots
 * that Create leaves alone.
 */
#include "scene/scene_surfaces.h"

int CreateFilledSurface(CDirectDrawSurface& surface, int w, int h, uint8_t r, uint8_t g,
                        uint8_t b) {
    surface.Release();
    // Create answers 0 on success, so a surface that could not be made is not filled.
    if (surface.Create(w, h, kSystemMemory) == 0)
        surface.Fill(r, g, b);
    return 1;
}

void CSceneSurfaces::Create() {
    CreateFilledSurface(dst, kWidth, kHeight, 0, 0, 0);
    CreateFilledSurface(src, kWidth, kHeight, 0, 0, 0);
    CreateFilledSurface(work[2], kWidth, kHeight, 0, 0, 0);
    CreateFilledSurface(work[0], kWidth, kHeight, 0, 0, 0);
    CreateFilledSurface(work[4], 256, 36, 0, 0, 0);
}

void CSceneSurfaces::Release() {
    dst.Release();
    src.Release();
    for (CDirectDrawSurface& surface : work)
        surface.Release();
    maskPlane.Destroy();
}
