#pragma once
// The pixel formats of drawing surfaces, one traits type each, so that every pixel routine is
// written once as a template and the switch on the format code happens once per call.
//
// Code 555 and 565 are 16-bit pixels, 888 three bytes blue, green, red, 8888 four bytes blue,
// green, red and a fourth byte that fills write as 0 and key tests ignore. Code 0 is no display
// format: the 24-bit picture in main memory, laid out like 888.

#include <cstdint>
#include <cstring>

namespace pixel {

inline constexpr int kCodeNone = 0;
inline constexpr int kCode555 = 555;
inline constexpr int kCode565 = 565;
inline constexpr int kCode888 = 888;
inline constexpr int kCode8888 = 8888;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kTransparentKey{0, 255, 0};  // pure green: left out by keyed blits
inline constexpr Rgb kRecolorKey{255, 0, 255};    // pure magenta: painted in a caller's colour

// The colour fields of a 16-bit pixel as values (not in place).
struct Fields {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Fields&, const Fields&) = default;
};

// A 16-bit pixel: blue in bits 0 to 4, green above it in `GreenBits` bits, red in the next five;
// 555 leaves bit 15 at 0.
template <int Code, int GreenBits>
struct Format16 {
    static constexpr int kCode = Code;
    static constexpr int kBytes = 2;
    static constexpr int kGreenBits = GreenBits;
    static constexpr int kGreenShift = 5, kRedShift = 5 + GreenBits;
    static constexpr int kRedMax = 31, kGreenMax = (1 << GreenBits) - 1, kBlueMax = 31;
    static constexpr uint16_t Pack(Rgb c) {
        return static_cast<uint16_t>((c.r >> 3) << kRedShift |
                                     (c.g >> (8 - GreenBits)) << kGreenShift | c.b >> 3);
    }
    static constexpr Fields Split(uint16_t v) {
        return Fields{v >> kRedShift & kRedMax, v >> kGreenShift & kGreenMax, v & kBlueMax};
    }
    static constexpr uint16_t Join(Fields f) {
        return static_cast<uint16_t>(f.r << kRedShift | f.g << kGreenShift | f.b);
    }
    // The top bits of each component, the low bits zero.
    static constexpr Rgb Unpack(uint16_t v) {
        const Fields f = Split(v);
        return Rgb{static_cast<uint8_t>(f.r << 3), static_cast<uint8_t>(f.g << (8 - GreenBits)),
                   static_cast<uint8_t>(f.b << 3)};
    }
    static uint16_t LoadRaw(const uint8_t* p) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    static void StoreRaw(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
    static Rgb Load(const uint8_t* p) { return Unpack(LoadRaw(p)); }
    static void Store(uint8_t* p, Rgb c) { StoreRaw(p, Pack(c)); }
    static bool IsKey(const uint8_t* p, Rgb key) { return LoadRaw(p) == Pack(key); }
};

using Format555 = Format16<kCode555, 5>;
using Format565 = Format16<kCode565, 6>;

struct Format888 {
    static constexpr int kCode = kCode888;
    static constexpr int kBytes = 3;
    static Rgb Load(const uint8_t* p) { return Rgb{p[2], p[1], p[0]}; }
    static void Store(uint8_t* p, Rgb c) { p[0] = c.b, p[1] = c.g, p[2] = c.r; }
    static bool IsKey(const uint8_t* p, Rgb key) {
        return p[0] == key.b && p[1] == key.g && p[2] == key.r;
    }
};

struct Format8888 {
    static constexpr int kCode = kCode8888;
    static constexpr int kBytes = 4;
    static Rgb Load(const uint8_t* p) { return Rgb{p[2], p[1], p[0]}; }
    // Writes the fourth byte as 0, as fills do.
    static void Store(uint8_t* p, Rgb c) { p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = 0; }
    // The fourth byte is ignored.
    static bool IsKey(const uint8_t* p, Rgb key) {
        return p[0] == key.b && p[1] == key.g && p[2] == key.r;
    }
};

// The 24-bit picture of code 0: same bytes as 888.
struct FormatDib24 : Format888 {
    static constexpr int kCode = kCodeNone;
};

// Bytes per pixel of a format code; 0 for an unknown code.
constexpr int BytesPerPixel(int code) {
    switch (code) {
        case kCode555:
        case kCode565:
            return 2;
        case kCode888:
        case kCodeNone:
            return 3;
        case kCode8888:
            return 4;
        default:
            return 0;
    }
}

// Calls fn(Traits{}) for the format of `code` and returns its result; `fallback` for an unknown
// code.
template <typename Fn, typename R>
R Dispatch(int code, R fallback, Fn&& fn) {
    switch (code) {
        case kCode555:
            return fn(Format555{});
        case kCode565:
            return fn(Format565{});
        case kCode888:
            return fn(Format888{});
        case kCode8888:
            return fn(Format8888{});
        case kCodeNone:
            return fn(FormatDib24{});
        default:
            return fallback;
    }
}

}  // namespace pixel
