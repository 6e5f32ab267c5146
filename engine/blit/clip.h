#pragma once
// The clipping rule every blit shares (ClipBltRect and CDIB::ClipBlit of engine/dib.h) in the
// blitters' terms: the destination rectangle against the destination, the source rectangle
// against the source, then the intersection of the two in destination coordinates.

#include "engine/surface_view.h"

namespace blit {

// The visible part of a blit: destination corner, matching source corner, size.
struct BlitArea {
    int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
    friend bool operator==(const BlitArea&, const BlitArea&) = default;
};

// Clips the rectangle (x, y, w, h) against (0, 0, boundW, boundH); false when nothing is
// visible. `offsetX`/`offsetY` receive how far into the rectangle the visible part starts.
bool ClipRect(int x, int y, int w, int h, int boundW, int boundH, Rect* visible,
              int* offsetX = nullptr, int* offsetY = nullptr);

// Clips a w x h blit from (sx, sy) of a srcW x srcH source to (dx, dy) of a dstW x dstH
// destination; false when nothing is visible (the area is then all 0).
bool ClipBlit(int dx, int dy, int dstW, int dstH, int sx, int sy, int srcW, int srcH, int w, int h,
              BlitArea* area);

}  // namespace blit
