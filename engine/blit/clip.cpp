/*
 * Passes the blitters' rectangles to the engine's clipping calls and turns the results into a Rect
 * or a BlitArea, which is cleared when nothing is visible.
 */
#include "engine/blit/clip.h"

#include "engine/dib.h"

namespace blit {

bool ClipRect(int x, int y, int w, int h, int boundW, int boundH, Rect* visible, int* offsetX,
              int* offsetY) {
    ClippedRect c;
    if (!ClipBltRect(x, y, boundW, boundH, w, h, &c)) {
        *visible = Rect{};
        return false;
    }
    *visible = Rect{c.x, c.y, c.w, c.h};
    // The offsets are optional and written only on success; after false they keep their old
    // values.
    if (offsetX)
        *offsetX = c.offX;
    if (offsetY)
        *offsetY = c.offY;
    return true;
}

bool ClipBlit(int dx, int dy, int dstW, int dstH, int sx, int sy, int srcW, int srcH, int w, int h,
              BlitArea* area) {
    BlitRecord r;
    r.dstX = dx, r.dstY = dy;
    r.dstWidth = dstW, r.dstHeight = dstH;
    r.srcWidth = srcW, r.srcHeight = srcH;
    // Both rectangles get the same w and h, as a blit does not scale.
    r.dstRectX = dx, r.dstRectY = dy, r.dstRectW = w, r.dstRectH = h;
    r.srcRectX = sx, r.srcRectY = sy, r.srcRectW = w, r.srcRectH = h;
    if (!CDIB::ClipBlit(&r)) {
        *area = BlitArea{};
        return false;
    }
    *area = BlitArea{r.outDstX, r.outDstY, r.outSrcX, r.outSrcY, r.outWidth, r.outHeight};
    return true;
}

}  // namespace blit
