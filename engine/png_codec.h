#pragma once
// PNG through libpng, reading from memory: every kind (palette, grey of any depth, 16-bit,
// with or without alpha) comes out as 4 bytes a pixel, blue, green, red and alpha (0 filler when
// the file has no alpha channel). Errors of libpng come back as result codes and never end the
// program. Writing serves our own tools and tests.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct PngPicture {
    int width = 0;
    int height = 0;
    bool hasAlphaChannel = false;  // the colour type carries alpha (a transparency chunk does not)
    std::unique_ptr<uint8_t[]> bgra;  // height rows of width x 4 bytes
};

// 0, else CDIB::kNotPng, kNoPngReader, kNoPngInfo, kPngDamaged or kPngRowSize.
int DecodePng(const uint8_t* data, size_t size, PngPicture* out);

// What to write: rows exactly as PNG stores them (before filtering) for the colour type and
// depth, `rowBytes` apart; optional palette (3 bytes an entry) and transparency chunk bytes.
struct PngSource {
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colorType =
        2;  // the PNG colour type numbers: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    const uint8_t* rows = nullptr;
    size_t rowBytes = 0;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> transparency;
    bool interlaced = false;
};

// The whole file; empty when libpng refuses the description.
std::vector<uint8_t> EncodePng(const PngSource& source);
