/*
 * Clips a rectangle of pixels to the screen and copies what is left row by row; both sides must
 * share one pixel format.
 */
#include "platform/presenter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {

BlitArea CopyOntoScreen(const ScreenMemory& screen, int x, int y, int width, int height,
                        const uint8_t* pixels, int pitch) {
    const BlitArea area{std::max(x, 0), std::max(y, 0), std::min(x + width, screen.width),
                        std::min(y + height, screen.height)};
    if (area.IsEmpty())
        return area;
    const size_t rowBytes = static_cast<size_t>(area.right - area.left) * screen.bytesPerPixel;
    for (int row = area.top; row < area.bottom; ++row) {
        // Skips the source pixels that were clipped off: at x = -10 and width 50, columns 0 to 39
        // are filled, starting from source column 10.
        const uint8_t* src = pixels + static_cast<ptrdiff_t>(row - y) * pitch +
                             static_cast<ptrdiff_t>(area.left - x) * screen.bytesPerPixel;
        std::memcpy(screen.pixels + static_cast<size_t>(row) * screen.pitch +
                        static_cast<size_t>(area.left) * screen.bytesPerPixel,
                    src, rowBytes);
    }
    return area;
}

}  // namespace platform
