#pragma once
// Row order and source rows for blits whose source may be the destination's own memory, so that
// every such blit behaves as memmove: rows run bottom up when the source lies above the
// destination, and a row blended onto itself is read aside before it is written.

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/blit/clip.h"
#include "engine/surface_view.h"

namespace blit {

// A per-thread work buffer that keeps its memory from call to call.
inline uint8_t* Scratch(int slot, size_t bytes) {
    thread_local std::vector<uint8_t> buffers[4];
    std::vector<uint8_t>& b = buffers[slot];
    if (b.size() < bytes)
        b.resize(bytes);
    return b.data();
}

class RowSource {
public:
    RowSource(const SurfaceView& dst, const SurfaceView& src, const BlitArea& area,
              int bytesPerPixel)
        : src_(src),
          area_(area),
          rowBytes_(static_cast<size_t>(area.w) * bytesPerPixel),
          bpp_(bytesPerPixel),
          aliased_(src.pixels == dst.pixels),
          bottomUp_(aliased_ && area.sy < area.dy),
          sameRow_(aliased_ && area.sy == area.dy && area.sx != area.dx) {}

    // The k-th row to process, as an offset into the area.
    int RowAt(int k) const { return bottomUp_ ? area_.h - 1 - k : k; }

    // The source bytes of area row i: the surface's own, or a copy when the row is written
    // onto itself at another column.
    const uint8_t* Row(int i) const {
        const uint8_t* row = src_.Row(area_.sy + i) + static_cast<size_t>(area_.sx) * bpp_;
        if (!sameRow_)
            return row;
        uint8_t* copy = Scratch(3, rowBytes_);
        std::memcpy(copy, row, rowBytes_);
        return copy;
    }

    bool Aliased() const { return aliased_; }

private:
    const SurfaceView& src_;
    BlitArea area_;
    size_t rowBytes_;
    int bpp_;
    bool aliased_, bottomUp_, sameRow_;
};

}  // namespace blit
