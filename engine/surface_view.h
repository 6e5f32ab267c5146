#pragma once
// Borrowed views of pixel memory, the common ground of every pixel routine: a surface's rows in
// its pixel format, and an 8-bit plane (per-pixel alpha, a mask or a weight map). A view owns
// nothing; its owner keeps the memory alive and locked for the length of the call.

#include <cstddef>
#include <cstdint>

struct PlaneView {
    uint8_t* data = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // bytes from one row to the next

    bool Empty() const { return data == nullptr || width <= 0 || height <= 0; }
    uint8_t* Row(int y) const { return data + static_cast<ptrdiff_t>(y) * pitch; }
};

struct SurfaceView {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;    // bytes from one row to the next
    int format = 0;   // pixel-format code: 555, 565, 888, 8888, or 0 for the 24-bit picture
    PlaneView alpha;  // the surface's own alpha plane; empty when it has none

    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    uint8_t* Row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * pitch; }
};

// A rectangle in pixels: corner and size.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};
