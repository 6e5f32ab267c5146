#pragma once
// The screen: what the game's window shows. The display copies the parts of its back surface
// that changed onto the screen (in the screen's own pixel format) and then shows it. The screen
// has a logical size (1024x768, or 1280x768 in the wide layout); the window shows it scaled to
// fit with black bars, and mouse positions are mapped back into it.

#include <cstdint>

namespace platform {

// The layout of one screen pixel. 16-bit pixels are one little-endian word; 24-bit pixels are
// three bytes blue, green, red; 32-bit pixels are blue, green, red and an unused byte.
struct PixelLayout {
    int bitsPerPixel = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    friend bool operator==(const PixelLayout&, const PixelLayout&) = default;
};

inline constexpr PixelLayout kLayoutXrgb8888{32, 0xFF0000, 0x00FF00, 0x0000FF};
inline constexpr PixelLayout kLayoutRgb24{24, 0xFF0000, 0x00FF00, 0x0000FF};
inline constexpr PixelLayout kLayoutRgb565{16, 0xF800, 0x07E0, 0x001F};
inline constexpr PixelLayout kLayoutXrgb1555{16, 0x7C00, 0x03E0, 0x001F};

// A screen's pixels in main memory, in the screen's format, rows `pitch` bytes apart.
struct ScreenMemory {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int bytesPerPixel = 0;
};

// The part of a blit that lies on the screen, right and bottom exclusive; empty when none.
struct BlitArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// Copies the `width` x `height` pixels at (x, y) into `screen`, leaving out what falls outside
// it, as every presenter's Blit does. Answers the part copied.
BlitArea CopyOntoScreen(const ScreenMemory& screen, int x, int y, int width, int height,
                        const uint8_t* pixels, int pitch);

class Presenter {
public:
    virtual ~Presenter() = default;

    // The format of the screen's pixels; it does not change while the program runs.
    virtual PixelLayout GetPixelLayout() const = 0;

    // The logical size. A new size clears the screen to black.
    virtual void SetScreenSize(int width, int height) = 0;
    virtual void GetScreenSize(int* width, int* height) const = 0;

    // Copies `width` x `height` pixels in the screen's format (rows `pitch` bytes apart) to
    // (x, y) of the screen; what falls outside the screen is left out. Shown by the next Show.
    // False when the screen cannot take them (no window yet, a failed upload).
    virtual bool Blit(int x, int y, int width, int height, const uint8_t* pixels, int pitch) = 0;
    // Puts the screen on view. Never waits for the monitor: the engine paces itself.
    virtual void Show() = 0;

    // Full screen is the desktop's own mode with the screen scaled to fit; the desktop mode is
    // never changed.
    virtual void SetFullScreen(bool fullScreen) = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void GetDesktopSize(int* width, int* height) const = 0;

    // Surface loss. The engine's surfaces live in main memory and no desktop change loses
    // them, but the engine keeps one recovery path for a display that does, and the headless
    // backend can report losses to exercise it. Each surface notes the epoch it was made or
    // restored in; a surface of an older epoch is lost.
    virtual uint32_t SurfaceEpoch() const = 0;
    // What restoring a lost surface answers: 0 restored, otherwise the failure to report.
    virtual int RestoreSurface() = 0;
};

}  // namespace platform
