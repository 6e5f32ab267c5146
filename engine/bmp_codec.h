#pragma once
// BMP files as the game stores its pictures: uncompressed rows from the bottom row up, either
// 24 bits a pixel (rows padded to 4 bytes), optionally followed by an alpha plane of height
// rows of width bytes (announced by a non-zero first reserved word of the file header), or 32
// bits a pixel (blue, green, red, alpha).

#include <cstddef>
#include <cstdint>
#include <vector>

// Where the pixels of a checked BMP file lie.
struct BmpLayout {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    size_t pixelOffset = 0;
    size_t rowBytes = 0;  // bytes per stored row, padding included
    bool hasAlphaPlane = false;
    size_t alphaOffset = 0;  // first byte behind the last pixel row
};

// Reads and checks the header against the data: the header inside the file, 24 or 32 bits a
// pixel, a positive and sane width and height, the pixel rows and the alpha plane inside the
// file. 0, else CDIB::kBadBmpHeader or CDIB::kBadBmpDepth.
int ParseBmpHeader(const uint8_t* data, size_t size, BmpLayout* out);

enum class BmpVariant { k24, k24WithAlphaPlane, k32 };

// A whole BMP file of the picture: `bgr` holds top-down rows of 3 x width bytes `stride` bytes
// apart, `alpha` (for the variants that store it) top-down rows of width bytes `alphaStride`
// apart; without `alpha` the stored alpha is 255. The header's sizes follow the rows actually
// written.
std::vector<uint8_t> EncodeBmp(BmpVariant variant, int width, int height, const uint8_t* bgr,
                               size_t stride, const uint8_t* alpha = nullptr,
                               size_t alphaStride = 0);
