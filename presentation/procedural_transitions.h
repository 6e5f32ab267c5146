#pragma once
// Screen transitions that compute their shape: strips that fill one by one, a circle swept
// around the screen centre or a wipe growing out of it, a grid of cells under an animated
// pattern, and a cross fade seen through a ripple. Start, skip and end as every transition
// (presentation/transitions.h).

#include <cstdint>
#include <vector>

#include "engine/alpha_plane.h"
#include "presentation/transitions.h"

class CDirectDrawSurface;

// Strips of 16 pixels that fill one column (or row) a step behind a moving front, sixteen
// strips in progress at a time. Steps missed between two frames are drawn too, so every strip
// behind the front is complete.
class CUpdateBlind : public CTransitionTask {
public:
    CUpdateBlind();

    // `orientation` 0: vertical strips, the front moving right; else horizontal bands moving
    // down. `alphaMode` 1: strips blend in; else they fill column by column. `work` is a
    // screen-sized work surface.
    template <typename Owner>
    int Start(uint32_t ms, int orientation, int alphaMode, CDirectDrawSurface* screen,
              CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
              CDirectDrawSurface* work, std::type_identity_t<Owner>* owner,
              int (Owner::*callback)()) {
        return StartRun(ms, orientation, alphaMode, screen, oldPicture, newPicture, work, owner,
                        AsEndCallback(callback));
    }
    void Update() override;
    // Copies the whole new picture onto the screen and ends.
    void Finish() override;

private:
    int StartRun(uint32_t ms, int orientation, int alphaMode, CDirectDrawSurface* screen,
                 CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
                 CDirectDrawSurface* work, CTask* owner, EndCallback callback);
    // The pass of front `front` into the work surface.
    void DrawFront(int front);

    TransitionClock m_clock;
    int m_steps = 1;
    int m_last = 0;
    int m_orientation = 0;
    int m_alphaMode = 0;
    CDirectDrawSurface* m_screen = nullptr;
    CDirectDrawSurface* m_old = nullptr;
    CDirectDrawSurface* m_new = nullptr;
    CDirectDrawSurface* m_work = nullptr;
};

// Mode 1 ("Circle"): the new picture sweeps in around the screen centre, led by the angle.
// Mode 0 ("Waip"): it grows out of the centre, led by the distance. The edge is 512 levels wide.
class CUpdateCircle : public CTransitionTask {
public:
    static constexpr int kModeWipe = 0, kModeCircle = 1;

    CUpdateCircle();

    // Any mode but kModeCircle is kModeWipe. Refuses when its weight map cannot be had.
    template <typename Owner>
    int Start(uint32_t ms, int mode, CDirectDrawSurface* screen, CDirectDrawSurface* oldPicture,
              CDirectDrawSurface* newPicture, std::type_identity_t<Owner>* owner,
              int (Owner::*callback)()) {
        return StartRun(ms, mode, screen, oldPicture, newPicture, owner, AsEndCallback(callback));
    }
    void Update() override;
    // A skip keeps the frame last drawn.
    void Finish() override;

private:
    int StartRun(uint32_t ms, int mode, CDirectDrawSurface* screen, CDirectDrawSurface* oldPicture,
                 CDirectDrawSurface* newPicture, CTask* owner, EndCallback callback);

    CAlphaPlane m_map;  // the weights, made at the first start and kept
    uint32_t m_start = 0;
    uint32_t m_time = 1;
    CDirectDrawSurface* m_screen = nullptr;
    CDirectDrawSurface* m_old = nullptr;
    CDirectDrawSurface* m_new = nullptr;
    int m_mode = kModeWipe;
};

// A grid of cells, each showing the new picture under one frame of a pattern strip (frames side
// by side, one cell wide, with per-pixel alpha) that advances over the duration.
class CUpdatePattern : public CTransitionTask {
public:
    CUpdatePattern();

    // Refuses a frame count below 1 and a cell size below 1 pixel.
    template <typename Owner>
    int Start(uint32_t ms, int frames, int cellW, int cellH, CDirectDrawSurface* screen,
              CDirectDrawSurface* newPicture, CDirectDrawSurface* pattern,
              std::type_identity_t<Owner>* owner, int (Owner::*callback)()) {
        return StartRun(ms, frames, cellW, cellH, screen, newPicture, pattern, owner,
                        AsEndCallback(callback));
    }
    void Update() override;
    // Draws the last frame and ends.
    void Finish() override;

    int GetColumns() const { return m_cols; }
    int GetRows() const { return m_rows; }

private:
    int StartRun(uint32_t ms, int frames, int cellW, int cellH, CDirectDrawSurface* screen,
                 CDirectDrawSurface* newPicture, CDirectDrawSurface* pattern, CTask* owner,
                 EndCallback callback);
    void DrawCells(int frame);

    TransitionClock m_clock;
    int m_frames = 1;
    int m_cols = 0, m_rows = 0;
    int m_cellW = 1, m_cellH = 1;
    CDirectDrawSurface* m_screen = nullptr;
    CDirectDrawSurface* m_new = nullptr;
    CDirectDrawSurface* m_pattern = nullptr;
};

// A cross fade seen through a ripple travelling out from the screen centre; the ripple's
// amplitude rises to mid-way and falls back to nothing.
class CUpdateWater : public CTransitionTask {
public:
    CUpdateWater();
    ~CUpdateWater() override;

    // `work` is a screen-sized work surface.
    template <typename Owner>
    int Start(uint32_t ms, CDirectDrawSurface* screen, CDirectDrawSurface* oldPicture,
              CDirectDrawSurface* newPicture, CDirectDrawSurface* work,
              std::type_identity_t<Owner>* owner, int (Owner::*callback)()) {
        return StartRun(ms, screen, oldPicture, newPicture, work, owner, AsEndCallback(callback));
    }
    void Update() override;
    // Copies the whole new picture onto the screen and ends.
    void Finish() override;

    // The ripple's amplitude at step `c` (0 to 255): 2c rising to 254, then falling to 0.
    static int Amplitude(int c);

private:
    int StartRun(uint32_t ms, CDirectDrawSurface* screen, CDirectDrawSurface* oldPicture,
                 CDirectDrawSurface* newPicture, CDirectDrawSurface* work, CTask* owner,
                 EndCallback callback);
    void BuildTables(int w, int h);
    void DirtyWholeScreen();
    // Moves every 2 x 2 block of the work surface onto the screen, shifted sideways by the
    // ripple at its distance from the centre; each surface at its own pitch.
    void RipplePass(int amplitude, int phase);
    template <int kBytes>
    void Ripple(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int amplitude,
                int phase) const;

    TransitionClock m_clock;
    CDirectDrawSurface* m_screen = nullptr;
    CDirectDrawSurface* m_old = nullptr;
    CDirectDrawSurface* m_new = nullptr;
    CDirectDrawSurface* m_work = nullptr;
    std::vector<int32_t> m_sine;    // 1024 entries, 0 to 254
    std::vector<int32_t> m_radius;  // per pixel
    std::vector<int32_t> m_shift;   // [sine value][amplitude], 256 x 256
    int m_built = 0;
};
