#include "engine/blit/clip.h"

#include <algorithm>
#include <cstdint>

namespace blit {

namespace {

// One axis of the rule: the start and length of the visible run of [x, x + w) inside [0, bound).
bool ClipAxis(int64_t x, int64_t w, int64_t bound, int64_t* start, int64_t* length) {
    if (w <= 0 || bound <= 0 || x >= bound || x + w - 1 < 0)
        return false;
    *start = std::max<int64_t>(x, 0);
    *length = std::min<int64_t>(x + w, bound) - *start;
    return true;
}

}  // namespace

bool ClipRect(int x, int y, int w, int h, int boundW, int boundH, Rect* visible, int* offsetX,
              int* offsetY) {
    int64_t cx, cy, cw, ch;
    if (!ClipAxis(x, w, boundW, &cx, &cw) || !ClipAxis(y, h, boundH, &cy, &ch)) {
        *visible = Rect{};
        return false;
    }
    *visible = Rect{static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(cw),
                    static_cast<int>(ch)};
    if (offsetX)
        *offsetX = static_cast<int>(cx - x);
    if (offsetY)
        *offsetY = static_cast<int>(cy - y);
    return true;
}

bool ClipBlit(int dx, int dy, int dstW, int dstH, int sx, int sy, int srcW, int srcH, int w, int h,
              BlitArea* area) {
    *area = BlitArea{};
    int64_t ssx, ssy, ssw, ssh, ddx, ddy, ddw, ddh;
    if (!ClipAxis(sx, w, srcW, &ssx, &ssw) || !ClipAxis(sy, h, srcH, &ssy, &ssh))
        return false;
    if (!ClipAxis(dx, w, dstW, &ddx, &ddw) || !ClipAxis(dy, h, dstH, &ddy, &ddh))
        return false;
    // The visible source run moved into destination coordinates, cut by the destination's.
    const int64_t mx = int64_t{dx} + ssx - sx, my = int64_t{dy} + ssy - sy;
    const int64_t left = std::max(mx, ddx), right = std::min(mx + ssw, ddx + ddw);
    const int64_t top = std::max(my, ddy), bottom = std::min(my + ssh, ddy + ddh);
    if (right <= left || bottom <= top)
        return false;
    area->dx = static_cast<int>(left);
    area->dy = static_cast<int>(top);
    area->sx = static_cast<int>(left - dx + sx);
    area->sy = static_cast<int>(top - dy + sy);
    area->w = static_cast<int>(right - left);
    area->h = static_cast<int>(bottom - top);
    return true;
}

}  // namespace blit
