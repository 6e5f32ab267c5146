#pragma once
// The blits that change the size or orientation of their source: the zoomed alpha blit and the
// zoomed blend of object pictures, the stretched additive blit of the snow and the rotated keyed
// blit of the falling leaves. Zoom factors are in 1/1024 (1024 = 1.0); the source is stepped in
// 16.16 fixed point, and bilinear sampling reads the right, lower and lower-right neighbours of
// each selected pixel, counting those beyond the source surface as transparent black (as the
// zero-filled spare rows below a picture are).
//
// A source that is the destination's own memory is read as it was before the call. A call whose
// views differ in pixel format draws nothing and answers as for nothing visible.

#include "engine/surface_view.h"

namespace blit {

// The whole source, zoomed, drawn by its bilinear alpha at (dx, dy); the destination's alpha
// plane accumulates the drawn alpha (saturating at 255). 0 done; 1 zoomed width not positive or
// empty destination; 2 zoomed height not positive or empty source; 3 nothing visible;
// kNoAlphaPlane (5) the source has no alpha plane.
int ZoomAlphaBlt(const SurfaceView& dst, int dx, int dy, const SurfaceView& src, int zoom);

// The source rectangle (sx, sy, w, h), first cut to the source surface at both ends (the
// destination position moving with a cut at the near end), zoomed, drawn at (dx, dy) by its
// bilinear alpha scaled by `alpha` (1..255): blended (`screen` 0) or screen-blended (1). The
// destination's alpha plane is not touched. 0 done, and also for the 24-bit picture or an alpha
// outside 1..255 (nothing drawn); 1, 2, 3 and 5 as ZoomAlphaBlt.
int ZoomBlendBlt(const SurfaceView& dst, int dx, int dy, const SurfaceView& src, int sx, int sy,
                 int w, int h, int zoom, int alpha, int screen);

// The whole source stretched to dw x dh (nearest pixel) and added with saturation. 0 done;
// 1 empty destination; 2 empty source; 3 nothing visible, also for a size not positive.
int StretchAddBlt(const SurfaceView& dst, int dx, int dy, int dw, int dh, const SurfaceView& src);
// The same, leaving destination pixels whose mask byte is 255; the 24-bit picture ignores the
// mask.
int StretchAddBltMasked(const SurfaceView& dst, int dx, int dy, int dw, int dh,
                        const SurfaceView& src, const PlaneView& mask);

// The source rectangle (sx, sy, w, h) rotated by `angle` (1024 steps a turn, taken modulo 1024)
// and scaled by `scale` (1024 = 1.0) about the centre of (dx, dy, w, h), as a keyed copy of the
// nearest source pixel; only pixels inside both the rectangle and the source surface are read.
// Uses the sine tables of g_MathTable(). 0 done; 1 scale below 4; 2 the bounding square lies
// wholly off the destination; 3 the effect tables are not built; also 1 for an empty view.
int RotateBlt(const SurfaceView& dst, int dx, int dy, const SurfaceView& src, int sx, int sy, int w,
              int h, int angle, float scale);
// The same, leaving destination pixels whose mask byte is 255.
int RotateBltMasked(const SurfaceView& dst, int dx, int dy, const SurfaceView& src, int sx, int sy,
                    int w, int h, int angle, float scale, const PlaneView& mask);

}  // namespace blit
