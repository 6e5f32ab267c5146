// CDirectDrawSurface's blitters, pixel operations and scaled blits: each locks its surfaces,
// hands their pixels to engine/blit as views, and keeps the dirty rectangle.

#include "engine/blit/blitters.h"
#include "engine/blit/pixel_ops.h"
#include "engine/blit/scaled_blits.h"
#include "engine/direct_draw_surface.h"

namespace {

// The view borrows the plane's bytes and owns nothing. Its pitch is the width, as plane rows
// follow each other without padding. A plane that was never created becomes a default PlaneView,
// so each caller can pass any plane without testing it first.
PlaneView PlaneOf(const CAlphaPlane& plane) {
    if (!plane.IsCreated())
        return PlaneView{};
    return PlaneView{plane.GetData(), plane.GetWidth(), plane.GetHeight(), plane.GetWidth()};
}

// One surface locked for the length of a call.
class Locked {
public:
    // Both ends of the access sit in one object, so every early return below also unlocks. Unlock
    // runs even when Lock gave no pixels, and in a return statement it runs after the blit call
    // has finished with the pixels.
    explicit Locked(CDirectDrawSurface& surface) : surface_(surface), pixels_(surface.Lock()) {}
    ~Locked() { surface_.Unlock(); }
    // A copy would unlock the same surface a second time.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    explicit operator bool() const { return pixels_ != nullptr; }
    uint8_t* Pixels() const { return pixels_; }

private:
    CDirectDrawSurface& surface_;
    uint8_t* pixels_;
};

}  // namespace

// The pointer has to come from this surface's own Lock, because size, pitch, format and alpha
// plane are read from this object. The view is meant for use while that lock is held.
SurfaceView CDirectDrawSurface::BlitView(uint8_t* pixels) {
    SurfaceView v;
    v.pixels = pixels;
    v.width = GetWidth();
    v.height = GetHeight();
    v.pitch = GetPitch();
    v.format = m_pixelFormat;
    v.alpha = PlaneOf(m_alpha);
    return v;
}

// Turns a position and size into edges with right and bottom exclusive: x 10, y 20, w 30, h 40
// becomes 10, 20, 40, 60. A rectangle without area is dropped.
void CDirectDrawSurface::AddDirty(const Rect& r) {
    if (r.w > 0 && r.h > 0)
        AddDirtyRect(r.x, r.y, r.x + r.w, r.y + r.h);
}

template <class Copy>
int CDirectDrawSurface::LockedCopy(CDirectDrawSurface& source, Copy&& copy) {
    // Only the destination's code decides. A picture has no display pixels by design, so the test
    // for them applies to the other formats alone and comes before any lock is taken.
    const bool picture = m_pixelFormat == pixel::kCodeNone;
    if (!picture && (!m_pDDS || !source.m_pDDS))
        return 3;
    Locked d(*this), s(source);
    if (!d || !s)
        return 1;
    Rect drawn;
    // The result is held back until the dirty rectangle has been extended, which happens whatever
    // the result is; the copy's own report in drawn decides whether there is anything to add.
    const int result = copy(BlitView(d.Pixels()), source.BlitView(s.Pixels()), &drawn);
    if (!picture)
        AddDirty(drawn);
    return result;
}

int CDirectDrawSurface::BitBlt(int dx, int dy, int w, int h, CDirectDrawSurface& source, int sx,
                               int sy, int mode) {
    // For a picture, even the 1 of a failed lock turns into 0 below, so callers in that mode can't
    // tell a copy that drew from one that didn't. For the other formats the codes of LockedCopy
    // and of the copy pass through unchanged.
    const int result =
        LockedCopy(source, [&](const SurfaceView& d, const SurfaceView& s, Rect* drawn) {
            return blit::BitBlt(d, dx, dy, w, h, s, sx, sy, mode, drawn);
        });
    // The picture's copy has no result but the mended refusal of a source without alpha.
    if (m_pixelFormat == pixel::kCodeNone && result != blit::kNoAlphaPlane)
        return 0;
    return result;
}

// The dirty rectangle stays as it was: the blit gets no rectangle to report in, so marking the
// area is left to the caller. The same holds for the calls below that pass no drawn rectangle.
int CDirectDrawSurface::InnerAlphaBlt(int dx, int dy, int w, int h, CDirectDrawSurface& source,
                                      int sx, int sy) {
    Locked d(*this), s(source);
    if (!d || !s)
        return 1;
    return blit::InnerAlphaBlt(BlitView(d.Pixels()), dx, dy, w, h, source.BlitView(s.Pixels()), sx,
                               sy);
}

// Either side without pixels gives 1, so this answer doesn't tell which surface failed.
int CDirectDrawSurface::BitBltAlpha(int dx, int dy, int w, int h, CDirectDrawSurface& source,
                                    int sx, int sy, int alpha) {
    Locked d(*this), s(source);
    if (!d || !s)
        return 1;
    return blit::BitBltAlpha(BlitView(d.Pixels()), dx, dy, w, h, source.BlitView(s.Pixels()), sx,
                             sy, alpha);
}

int CDirectDrawSurface::BlendBlt(DirtyRect* out, CDirectDrawSurface& from, int dx, int dy, int w,
                                 int h, CDirectDrawSurface& to, int sx, int sy, int g) {
    // Cleared before the locks, so a caller that gets 1 back finds an empty rectangle and not one
    // left from an earlier call. A null out is allowed.
    if (out)
        *out = DirtyRect{};
    Locked d(*this), a(from), b(to);
    if (!d || !a || !b)
        return 1;
    // Two rectangles, because they can differ: an opaque copy at g = 255 reports nothing as
    // blended, yet what it drew still has to reach the screen through the dirty rectangle.
    Rect blended, drawn;
    const int result = blit::BlendBlt(BlitView(d.Pixels()), from.BlitView(a.Pixels()), dx, dy, w, h,
                                      to.BlitView(b.Pixels()), sx, sy, g, &blended, &drawn);
    if (m_pixelFormat != pixel::kCodeNone)
        AddDirty(drawn);
    if (out && blended.w > 0 && blended.h > 0) {
        *out = DirtyRect{blended.x, blended.y, blended.x + blended.w, blended.y + blended.h};
    }
    return result;
}

// Three surfaces are locked together and one without pixels stops the call with 1. The weights
// need no lock, as an alpha plane is reached directly through its view.
int CDirectDrawSurface::MaskBlend(CDirectDrawSurface& from, CDirectDrawSurface& to,
                                  const CAlphaPlane& weights) {
    Locked d(*this), a(from), b(to);
    if (!d || !a || !b)
        return 1;
    Rect drawn;
    const int result = blit::MaskBlend(BlitView(d.Pixels()), from.BlitView(a.Pixels()),
                                       to.BlitView(b.Pixels()), PlaneOf(weights), &drawn);
    AddDirty(drawn);
    return result;
}

int CDirectDrawSurface::DrawLightLine(int x0, int y0, int x1, int y1, int level) {
    Locked d(*this);
    if (!d)
        return 1;
    return blit::DrawLightLine(BlitView(d.Pixels()), x0, y0, x1, y1, level);
}

// A mask that was never created arrives in the blit as an empty view; it isn't refused here.
int CDirectDrawSurface::DrawLightLineMasked(int x0, int y0, int x1, int y1, int level,
                                            const CAlphaPlane& mask) {
    Locked d(*this);
    if (!d)
        return 1;
    return blit::DrawLightLineMasked(BlitView(d.Pixels()), x0, y0, x1, y1, level, PlaneOf(mask));
}

// The pixels are changed in place over the entire surface, with the strength first and the colour
// after it.
int CDirectDrawSurface::FillAlpha(int a, int r, int g, int b) {
    Locked d(*this);
    if (!d)
        return 1;
    return blit::FillAlpha(BlitView(d.Pixels()), a, r, g, b);
}

int CDirectDrawSurface::FillRectAlpha(int x, int y, int w, int h, int a, int r, int g, int b) {
    Locked d(*this);
    if (!d)
        return 1;
    return blit::FillRectAlpha(BlitView(d.Pixels()), x, y, w, h, a, r, g, b);
}

// The destination is tested first, so 2 means that only the source lacks pixels; when both lack
// them the answer is 1.
int CDirectDrawSurface::ScreenBlt(int dx, int dy, int w, int h, CDirectDrawSurface& source, int sx,
                                  int sy) {
    Locked d(*this), s(source);
    if (!d)
        return 1;
    if (!s)
        return 2;
    return blit::ScreenBlt(BlitView(d.Pixels()), dx, dy, w, h, source.BlitView(s.Pixels()), sx, sy);
}

// Unlike BitBlt, a picture answers 0 here without exception, so a failed lock goes unreported in
// that mode.
int CDirectDrawSurface::KeyRecolorBlt(int dx, int dy, int w, int h, CDirectDrawSurface& source,
                                      int sx, int sy, int r, int g, int b) {
    const int result =
        LockedCopy(source, [&](const SurfaceView& d, const SurfaceView& s, Rect* drawn) {
            return blit::KeyRecolorBlt(d, dx, dy, w, h, s, sx, sy, r, g, b, drawn);
        });
    // The picture's recolouring copy has no result.
    return m_pixelFormat == pixel::kCodeNone ? 0 : result;
}

// Without pixels nothing happens, and the caller isn't told.
void CDirectDrawSurface::Invert() {
    Locked d(*this);
    if (d)
        blit::Invert(BlitView(d.Pixels()));
}

// A picture without pixels counts as success with nothing drawn; a display-format surface answers
// 1.
int CDirectDrawSurface::Noise(int x, int y, int w, int h) {
    Locked d(*this);
    if (!d)
        return m_pixelFormat == pixel::kCodeNone ? 0 : 1;
    return blit::Noise(BlitView(d.Pixels()), x, y, w, h);
}

int CDirectDrawSurface::DrawPlaneGrey(int x, int y, int w, int h, const CAlphaPlane& plane, int sx,
                                      int sy) {
    Locked d(*this);
    if (!d)
        return m_pixelFormat == pixel::kCodeNone ? 0 : 1;
    return blit::DrawPlaneGrey(BlitView(d.Pixels()), x, y, w, h, PlaneOf(plane), sx, sy);
}

int CDirectDrawSurface::ZoomAlphaBlt(int dx, int dy, CDirectDrawSurface& source, int zoom) {
    Locked d(*this), s(source);
    if (!d)
        return 1;
    if (!s)
        return 2;
    return blit::ZoomAlphaBlt(BlitView(d.Pixels()), dx, dy, source.BlitView(s.Pixels()), zoom);
}

// A picture is left untouched and reported as success, before either surface is locked.
int CDirectDrawSurface::ZoomBlendBlt(int dx, int dy, CDirectDrawSurface& source, int sx, int sy,
                                     int w, int h, int zoom, int alpha, int screen) {
    if (m_pixelFormat == pixel::kCodeNone)
        return 0;
    Locked d(*this), s(source);
    if (!d)
        return 1;
    if (!s)
        return 2;
    return blit::ZoomBlendBlt(BlitView(d.Pixels()), dx, dy, source.BlitView(s.Pixels()), sx, sy, w,
                              h, zoom, alpha, screen);
}

int CDirectDrawSurface::StretchAddBlt(int dx, int dy, int dw, int dh, CDirectDrawSurface& source) {
    Locked d(*this), s(source);
    if (!d)
        return 1;
    if (!s)
        return 2;
    return blit::StretchAddBlt(BlitView(d.Pixels()), dx, dy, dw, dh, source.BlitView(s.Pixels()));
}

// The mask goes along as a view of its own size, which need not be that of either surface.
int CDirectDrawSurface::StretchAddBltMasked(int dx, int dy, int dw, int dh,
                                            CDirectDrawSurface& source, const CAlphaPlane& mask) {
    Locked d(*this), s(source);
    if (!d)
        return 1;
    if (!s)
        return 2;
    return blit::StretchAddBltMasked(BlitView(d.Pixels()), dx, dy, dw, dh,
                                     source.BlitView(s.Pixels()), PlaneOf(mask));
}

// One code for both sides: 1 when either surface has no pixels, where the zooms and stretches
// above use 2 for the source.
int CDirectDrawSurface::RotateBlt(int dx, int dy, CDirectDrawSurface& source, int sx, int sy, int w,
                                  int h, int angle, float scale) {
    Locked d(*this), s(source);
    if (!d || !s)
        return 1;
    return blit::RotateBlt(BlitView(d.Pixels()), dx, dy, source.BlitView(s.Pixels()), sx, sy, w, h,
                           angle, scale);
}

int CDirectDrawSurface::RotateBltMasked(int dx, int dy, CDirectDrawSurface& source, int sx, int sy,
                                        int w, int h, int angle, float scale,
                                        const CAlphaPlane& mask) {
    Locked d(*this), s(source);
    if (!d || !s)
        return 1;
    return blit::RotateBltMasked(BlitView(d.Pixels()), dx, dy, source.BlitView(s.Pixels()), sx, sy,
                                 w, h, angle, scale, PlaneOf(mask));
}
