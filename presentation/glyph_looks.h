#pragma once
// What the glyph writers need to know of a character, worked out once from its ink mask and
// kept: per output pixel of the character's cell, whether it is ink or beside ink (the plain
// looks), and for the looks drawn from a rendering at twice the size, the coverage of the
// smoothing kernels and the make-up of the outline (the outlined looks). Drawing a character
// again is then a pass over these records, with no work on the mask.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/fonts.h"

namespace text {

// One pixel of a character drawn at its own size.
struct PlainPixel {
    uint8_t ink = 0;   // 1 for ink
    uint8_t ring = 0;  // 1 for a pixel that is not ink but has ink among its eight neighbours
};

// One output pixel of a character rendered at twice the size: its 2x2 block of subpixels starts
// at (2c, 2r) of the doubled rendering. p(dx, dy) below is the ink of the subpixel at that
// offset from (2c, 2r).
//
// The outline classes each subpixel as ink, rim (not ink, ink at distance 1 along an axis),
// dark rim (ink at distance 2 along an axis only) or open; the rim flag is 1 for the first
// three.
struct SmoothPixel {
    // 4 p(0,0) + the eight neighbours + 2 [p(0,-1) p(0,0) p(0,1)] + 2 [p(-1,0) p(0,0) p(1,0)].
    uint8_t s16 = 0;
    // p(0,0) + p(+-1,0) + p(0,+-1) + p(-1,1) + p(1,-1), + 1 when p(0,0) and one of the
    // lines through it (either diagonal, vertical, horizontal) is ink at both ends; 0..8.
    uint8_t s8 = 0;
    uint8_t inkCount = 0;   // ink subpixels of the 2x2 block
    uint8_t rimCount = 0;   // rim subpixels of the block
    uint8_t openCount = 0;  // open subpixels of the block (the dark rim is the rest)
    uint8_t rimFlag = 0;    // rim flag of subpixel (2c, 2r)
    uint8_t rimS8 = 0;      // the s8 kernel over the rim flags
};

// Records for the output pixels [left, left + width) x [top, top + height) of the cell; every
// pixel outside is open and has no ink near it.
template <class Pixel>
struct Look {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<Pixel> pixels;

    const Pixel& At(int c, int r) const {
        return pixels[static_cast<size_t>(r - top) * width + (c - left)];
    }
};
using PlainLook = Look<PlainPixel>;
using SmoothLook = Look<SmoothPixel>;
// The smoothed look alone, as coverage a = s16 x 255 / 16 (or s8 x 255 / 8) per output pixel:
// every message is drawn from this, and a character met for the first time needs nothing more.
using CoverageLook = Look<uint8_t>;

// Which kernel gives a smoothed pixel its coverage.
enum class Kernel { k16, k8 };

PlainLook MakePlainLook(const platform::GlyphMask& mask);
// From the mask rendered at twice the cell's height.
SmoothLook MakeSmoothLook(const platform::GlyphMask& doubled);
CoverageLook MakeCoverageLook(const platform::GlyphMask& doubled, Kernel kernel);

// The looks of the masks drawn so far, by the masks' serial numbers.
class LookCache {
public:
    const PlainLook& Plain(const platform::GlyphMask& mask);
    const SmoothLook& Smooth(const platform::GlyphMask& doubled);
    const CoverageLook& Coverage(const platform::GlyphMask& doubled, Kernel kernel);

private:
    std::unordered_map<uint64_t, std::unique_ptr<PlainLook>> plain_;
    std::unordered_map<uint64_t, std::unique_ptr<SmoothLook>> smooth_;
    std::unordered_map<uint64_t, std::unique_ptr<CoverageLook>> coverage_[2];
};

}  // namespace text
