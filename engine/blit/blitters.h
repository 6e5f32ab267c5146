#pragma once
// The blitters: opaque, keyed and per-pixel-alpha copies, the alpha copy under a global opacity,
// the constant-weight cross fade and the blend by a weight map. Each works in every pixel format
// of its views, code 0 meaning the 24-bit picture with its own rules, and rounds the way the
// extension flag (platform::HasMmx) says, asked once per call.
//
// All views of one call must share a pixel format; a call mixing formats draws nothing and
// answers as for nothing visible. `drawn`, when given, receives the destination rectangle that
// was written (all 0 when nothing was), for the caller's dirty rectangle; for BitBlt it is the
// visible rectangle, also when a copy onto itself in mode 2 drew nothing.
//
// A source that is the destination's own memory is read as memmove would: rows are taken in an
// order that never reads a row already written, and a row written onto itself is read first.

#include "engine/surface_view.h"

namespace blit {

inline constexpr int kModeOpaque = 0;
inline constexpr int kModeAlpha = 2;  // any other mode copies with the transparent key

// A per-pixel-alpha blit whose source has no alpha plane draws nothing and answers this; a plane
// smaller than its surface limits the blit to the part it covers.
inline constexpr int kNoAlphaPlane = 5;

// Copies (sx, sy, w, h) of `src` to (dx, dy): mode 0 opaque, mode 2 by the source's alpha plane,
// any other mode leaving the destination where the source is the transparent key.
// 0 done, also for mode 2 onto itself, which draws nothing; 1 nothing visible or an empty view;
// kNoAlphaPlane. On the 24-bit picture a copy onto itself draws nothing.
int BitBlt(const SurfaceView& dst, int dx, int dy, int w, int h, const SurfaceView& src, int sx,
           int sy, int mode, Rect* drawn = nullptr);

// The per-pixel alpha blit. 0 done; 1 nothing visible or an empty view; 4 source is the
// destination (nothing drawn); kNoAlphaPlane. An unknown format draws nothing, is logged and
// answers 0.
int InnerAlphaBlt(const SurfaceView& dst, int dx, int dy, int w, int h, const SurfaceView& src,
                  int sx, int sy, Rect* drawn = nullptr);

// The per-pixel alpha blit with every source alpha scaled by `alpha` (0..255). 0 done; 1 nothing
// visible; 4 source is the destination; kNoAlphaPlane. The 24-bit picture and an unknown format
// are left alone and answer 0, logged in the plain form.
int BitBltAlpha(const SurfaceView& dst, int dx, int dy, int w, int h, const SurfaceView& src,
                int sx, int sy, int alpha, Rect* drawn = nullptr);

// The destination receives, over (dx, dy, w, h), the blend of `from` (read at the destination
// position) toward `to` (read at sx, sy) by the constant weight g (0..255). The rectangle is
// clipped against all three surfaces. `out` receives the blended rectangle, all 0 when nothing
// was blended and when g = 255 turned the call into an opaque copy of `to`; g = 0 draws nothing.
// The 24-bit picture blends at every g. 0 done; 1 nothing visible or an empty view.
int BlendBlt(const SurfaceView& dst, const SurfaceView& from, int dx, int dy, int w, int h,
             const SurfaceView& to, int sx, int sy, int g, Rect* out = nullptr,
             Rect* drawn = nullptr);

// The destination receives the blend of `from` toward `to` by a weight map of one byte per
// pixel, over the size all three surfaces share. 0 done; 1 an empty view or unknown format;
// 2 the map is smaller than that size (nothing drawn). `drawn` is the whole destination.
int MaskBlend(const SurfaceView& dst, const SurfaceView& from, const SurfaceView& to,
              const PlaneView& weights, Rect* drawn = nullptr);

}  // namespace blit
