#pragma once
// Screen transitions led by a grey picture of screen size, loaded as an 8-bit plane: the rule
// mask with a soft edge, the threshold switch, the two-phase soft cross and the directional
// wipe of a gradient sliding in from one side. Start, skip and end as every transition
// (presentation/transitions.h); a mask that is missing or not of screen size refuses the start.

#include <cstdint>

#include "engine/alpha_plane.h"
#include "engine/direct_draw_surface.h"
#include "engine/surface_view.h"
#include "presentation/transitions.h"

// What the transitions led by a screen-sized mask share: the mask and the three pictures of a
// run, and the checks that start it.
class CMaskTransition : public CTransitionTask {
protected:
    explicit CMaskTransition(const char* className) : CTransitionTask(className) {}

    // Finishes an earlier run, then takes the mask and the pictures of the new one. False (the
    // start refused, the new picture shown) when the mask is missing or not of screen size, or
    // when `weights` (null for a transition without them) cannot be made.
    bool AcceptRun(const CAlphaPlane* mask, CDirectDrawSurface* screen,
                   CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
                   CAlphaPlane* weights);
    // The opening of a frame of a transition stepped by `clock`: a skip finishes the run, and
    // until the clock's first step has passed the old picture shows. True when the frame goes
    // on to draw its step.
    bool OpenFrame(const TransitionClock& clock, uint32_t now);

    const CAlphaPlane* m_mask = nullptr;
    CDirectDrawSurface* m_screen = nullptr;
    CDirectDrawSurface* m_old = nullptr;
    CDirectDrawSurface* m_new = nullptr;
};

// Pixels turn from the old picture to the new one in the order of their mask value, darker
// first (brighter first when reversed), behind an edge seven levels wide; the threshold follows
// the clock directly.
class CUpdateMaskCross : public CMaskTransition {
public:
    CUpdateMaskCross();

    template <typename Owner>
    int Start(uint32_t ms, const CAlphaPlane* mask, CDirectDrawSurface* screen,
              CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int reverse,
              std::type_identity_t<Owner>* owner, int (Owner::*callback)()) {
        return StartRun(ms, mask, screen, oldPicture, newPicture, reverse, owner,
                        AsEndCallback(callback));
    }
    void Update() override;
    // Copies the whole new picture onto the screen and ends.
    void Finish() override;

    // One frame at `threshold`: pixels of mask value up to the threshold show `second`, those
    // 8 or more above it `first`, the band between a blend. Each surface is walked with its own
    // pitch; nothing is drawn unless all three are screen-sized surfaces of one format.
    static void DrawMask(const CAlphaPlane& mask, CDirectDrawSurface& screen,
                         CDirectDrawSurface& first, CDirectDrawSurface& second, int threshold);

private:
    int StartRun(uint32_t ms, const CAlphaPlane* mask, CDirectDrawSurface* screen,
                 CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int reverse,
                 CTask* owner, EndCallback callback);

    uint32_t m_time = 1;
    uint32_t m_start = 0;
    int m_reverse = 0;
};

// A threshold switch over 256 steps: a pixel turns once its mask value plus the step reaches
// 255, so brighter pixels turn first; the soft form blends over the last twenty levels.
class CUpdateImageBlind : public CMaskTransition {
public:
    CUpdateImageBlind();

    template <typename Owner>
    int Start(uint32_t ms, const CAlphaPlane* mask, CDirectDrawSurface* screen,
              CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int soft,
              std::type_identity_t<Owner>* owner, int (Owner::*callback)()) {
        return StartRun(ms, mask, screen, oldPicture, newPicture, soft, owner,
                        AsEndCallback(callback));
    }
    void Update() override;
    // Copies the whole new picture onto the screen, releases the weights and ends.
    void Finish() override;

private:
    int StartRun(uint32_t ms, const CAlphaPlane* mask, CDirectDrawSurface* screen,
                 CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int soft,
                 CTask* owner, EndCallback callback);

    int m_soft = 0;
    TransitionClock m_clock;
    CAlphaPlane m_weights;
};

// A soft cross in two phases over 512 steps: first every pixel fades in up to its own mask
// value, then the whole picture fills in evenly to the new one.
class CUpdateImageCross : public CMaskTransition {
public:
    CUpdateImageCross();

    template <typename Owner>
    int Start(uint32_t ms, const CAlphaPlane* mask, CDirectDrawSurface* screen,
              CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
              std::type_identity_t<Owner>* owner, int (Owner::*callback)()) {
        return StartRun(ms, mask, screen, oldPicture, newPicture, owner, AsEndCallback(callback));
    }
    void Update() override;
    // Copies the whole new picture onto the screen, releases the weights and ends.
    void Finish() override;

    // The weight of mask value `m` at step `p` (0 to 511), in the table form or, with
    // `extension` set, in the processor-extension form (which may differ by one level).
    static uint8_t Weight(int m, int p, bool extension);

private:
    int StartRun(uint32_t ms, const CAlphaPlane* mask, CDirectDrawSurface* screen,
                 CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, CTask* owner,
                 EndCallback callback);

    CAlphaPlane m_weights;
    TransitionClock m_clock;
    bool m_extension = false;  // the processor-extension rounding form
};

// A gradient picture slides in from one side, eight pixels a step; what it has passed shows
// the new picture, what lies ahead of it the old one.
class CUpdateImageCross_Direction : public CTransitionTask {
public:
    static constexpr int kLeft = 0, kTop = 1, kRight = 2, kBottom = 3;

    CUpdateImageCross_Direction();

    // `direction` is one of kLeft to kBottom; any other refuses the start.
    template <typename Owner>
    int Start(uint32_t ms, const CAlphaPlane* gradient, CDirectDrawSurface* screen,
              CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int direction,
              std::type_identity_t<Owner>* owner, int (Owner::*callback)()) {
        return StartRun(ms, gradient, screen, oldPicture, newPicture, direction, owner,
                        AsEndCallback(callback));
    }
    void Update() override;
    // Copies the whole new picture onto the screen, releases the weights and ends.
    void Finish() override;

    // Rectangles as left, top, right, bottom (right and bottom exclusive): 1 and `out` set to
    // the overlap, 0 and `out` untouched when they do not overlap.
    static int IntersectRect(DirtyRect* out, const DirtyRect& a, const DirtyRect& b);
    // The number of steps of a wipe in `direction` (8 pixels each, three eighths of the side).
    static int StepCount(int direction);

private:
    int StartRun(uint32_t ms, const CAlphaPlane* gradient, CDirectDrawSurface* screen,
                 CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int direction,
                 CTask* owner, EndCallback callback);

    // Rebuilds the weights with the gradient moved `n` steps in from its side.
    void PlaceGradient(int n);

    TransitionClock m_clock;
    int m_steps = 1;
    CDirectDrawSurface* m_screen = nullptr;
    CDirectDrawSurface* m_old = nullptr;
    CDirectDrawSurface* m_new = nullptr;
    const CAlphaPlane* m_gradient = nullptr;
    CAlphaPlane m_weights;
    int m_direction = kLeft;
};
