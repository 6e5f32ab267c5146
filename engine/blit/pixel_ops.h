#pragma once
// Per-pixel operations on a surface other than the blitters and the scaled blits: light lines
// for the rain, tints toward a colour, the screen blend of a keyed picture, recolouring of
// magenta pixels, colour inversion, grey noise and an alpha plane drawn as grey. Each runs in
// every pixel format; code 0 (the 24-bit picture) follows the 888 rule unless said otherwise.
// A call whose views differ in pixel format draws nothing and answers as for nothing visible.

#include <cstdint>

#include "engine/surface_view.h"

namespace blit {

// Cohen-Sutherland clipping of the line (x0, y0)-(x1, y1) against (0, 0)-(width - 1,
// height - 1): 0 both ends inside (unchanged), 1 clipped (ends moved), -1 nothing to draw.
int ClipLine(int width, int height, int* x0, int* y0, int* x1, int* y1);

// A Bresenham line that lightens each pixel by `level` (0..255), both ends included. Pixels the
// surface's alpha plane protects are left: on surfaces those whose byte is not 0, on the 24-bit
// picture those whose byte is 255. 0 (also when clipped away); 1 empty view.
int DrawLightLine(const SurfaceView& dst, int x0, int y0, int x1, int y1, int level);
// The same with the protecting plane given; where the mask has no byte, the pixel is drawn.
int DrawLightLineMasked(const SurfaceView& dst, int x0, int y0, int x1, int y1, int level,
                        const PlaneView& mask);

// Moves every pixel toward (r, g, b) by a (0..255). 0; 1 empty view.
int FillAlpha(const SurfaceView& dst, int a, int r, int g, int b);
// The same over (x, y, w, h) clipped against the surface. 0; 1 nothing visible or empty view.
int FillRectAlpha(const SurfaceView& dst, int x, int y, int w, int h, int a, int r, int g, int b,
                  Rect* drawn = nullptr);

// Screen blend of a keyed source, per field d + ((s (max - d)) >> shift), skipping source
// pixels that are the transparent key. 0; 1 empty destination; 2 empty source; 3 nothing
// visible.
int ScreenBlt(const SurfaceView& dst, int dx, int dy, int w, int h, const SurfaceView& src, int sx,
              int sy, Rect* drawn = nullptr);

// Keyed copy in which source pixels that are the recolour key (pure magenta) are written as
// (r, g, b). 0; 1 nothing visible or empty view. On the 24-bit picture a copy onto itself draws
// nothing.
int KeyRecolorBlt(const SurfaceView& dst, int dx, int dy, int w, int h, const SurfaceView& src,
                  int sx, int sy, int r, int g, int b, Rect* drawn = nullptr);

// Inverts every pixel's colour bits (555 keeps bit 15 clear, 8888 clears the fourth byte).
void Invert(const SurfaceView& dst);

// Fills (x, y, w, h), clipped, with grey noise: pairs of pixels share one level from a linear
// congruential generator whose state all surfaces share; a row's odd last pixel is left.
// 0 (the 24-bit picture is left alone); 1 empty view. An unknown format is logged.
int Noise(const SurfaceView& dst, int x, int y, int w, int h);
uint32_t NoiseState();
void SetNoiseState(uint32_t state);

// Draws (sx, sy, w, h) of `plane` at (x, y) as grey, clipped against the surface and the plane.
// 0 (the 24-bit picture is left alone); 1 nothing visible or empty view.
int DrawPlaneGrey(const SurfaceView& dst, int x, int y, int w, int h, const PlaneView& plane,
                  int sx, int sy, Rect* drawn = nullptr);

}  // namespace blit
