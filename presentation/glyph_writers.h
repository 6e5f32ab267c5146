#pragma once
// The glyph writers: one character's look (glyph_looks.h) written into a target's pixels in one
// of four styles, in every pixel format. Each entry point switches on the target's format once
// and runs a loop written once over the pixel traits.
//
// The character's cell has its top-left corner at `at` of the target; `box` is the part of the
// cell the writer may touch, in the cell's coordinates. Every writer clips the box to the target
// on all four sides, for what it reads as well as what it writes, and those that write alpha
// keep inside the target's alpha plane too (without a plane they draw nothing). Rows step by
// the target's pitch; the alpha plane by its own.
//
// Colour rules: a 16-bit pixel's field v reads as v x 8 (v x 4 for the green of 565) and an
// 8-bit value is written shifted back; the plain looks pack the text colour by shifts; the
// outlined looks convert it as c x 31 / 255 (c x 63 / 255) and draw their rim in 0x3DEF (555),
// 0x7BEF (565), grey 128 (24-bit) or grey 170 (32-bit), averaging the 2x2 subpixels field by
// field.

#include "engine/pixel_format.h"
#include "engine/surface_view.h"
#include "presentation/glyph_looks.h"

namespace text {

struct Point {
    int x = 0, y = 0;
};

// --- into a surface and its alpha plane ---------------------------------------------------------

// Ink pixels take the colour and alpha 255; others are left alone.
void WritePlain(const SurfaceView& target, Point at, const Rect& box, const PlainLook& look,
                pixel::Rgb colour);
// Coverage a blended "over" the target's alpha A0: t = (255 - a) A0 / 255, each channel
// (C t + C_text a) / (t + a), alpha t + a.
void WriteSmooth(const SurfaceView& target, Point at, const Rect& box, const CoverageLook& look,
                 pixel::Rgb colour);
// Pixels whose subpixel (2c, 2r) has the rim flag take the 2x2 average of ink, rim grey and
// black, alpha 255.
void WriteOutlined(const SurfaceView& target, Point at, const Rect& box, const SmoothLook& look,
                   pixel::Rgb colour);
// The outlined average, blended "over" by the S8 coverage of the rim flags.
void WriteOutlinedSmooth(const SurfaceView& target, Point at, const Rect& box,
                         const SmoothLook& look, pixel::Rgb colour);

// --- into colour pixels only --------------------------------------------------------------------

// Ink pixels take the colour.
void WritePlainOpaque(const SurfaceView& target, Point at, const Rect& box, const PlainLook& look,
                      pixel::Rgb colour);
// Ink pixels take the colour, pixels beside ink (eight neighbours) black.
void WriteRingedOpaque(const SurfaceView& target, Point at, const Rect& box, const PlainLook& look,
                       pixel::Rgb colour);
// Each field (C (N - S) + C_text S) / N with N 16 or 8, the colour packed by shifts.
void WriteSmoothOpaque(const SurfaceView& target, Point at, const Rect& box, const SmoothLook& look,
                       pixel::Rgb colour, Kernel kernel);
// Each pixel the 2x2 average of ink, rim grey, black and, for open subpixels, the target's own
// pixel.
void WriteOutlinedSmoothOpaque(const SurfaceView& target, Point at, const Rect& box,
                               const SmoothLook& look, pixel::Rgb colour);

}  // namespace text
