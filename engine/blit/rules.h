#pragma once
// The blend rules of the blitters, one scalar function each: the definitions every fast path must
// reproduce bit for bit. `s` is the value weight 255 reaches (the source, or the picture faded
// to), `d` the value weight 0 keeps (the destination, or the picture faded from).

#include <cstdint>

namespace blit::rule {

// A'(a): an 8-bit weight widened to 0..256, so that 255 reaches the source exactly in the
// 16-bit formats.
constexpr int Widen(int a) {
    return a == 0 ? 0 : a + 1;
}

// M(s, d, a): the extension form's byte blend, ((255 - a) d + a s) >> 8. It truncates with
// weights that sum to 255, so even a = 0 and a = 255 can lose one unit.
constexpr uint8_t Mul(int s, int d, int a) {
    return static_cast<uint8_t>(((255 - a) * d + a * s) >> 8);
}

// T(s, d, a): the table blend d + floor(s a / 255) - floor(d a / 255), exact at both ends.
constexpr uint8_t Table(int s, int d, int a) {
    return static_cast<uint8_t>(d + s * a / 255 - d * a / 255);
}

// F on one colour field: (s W + d (256 - W)) >> 8 with W in 0..256.
constexpr int Field(int s, int d, int w) {
    return (s * w + d * (256 - w)) >> 8;
}

// Field blend of two 16-bit pixels whose fields sit at the given shifts and widths.
template <int RedShift, int GreenShift, int GreenMask, int RedMask = 0x1F>
constexpr uint16_t Fields(uint16_t s, uint16_t d, int w) {
    const int r = Field(s >> RedShift & RedMask, d >> RedShift & RedMask, w);
    const int g = Field(s >> GreenShift & GreenMask, d >> GreenShift & GreenMask, w);
    const int b = Field(s & 0x1F, d & 0x1F, w);
    return static_cast<uint16_t>(r << RedShift | g << GreenShift | b);
}
constexpr uint16_t Fields565(uint16_t s, uint16_t d, int w) {
    return Fields<11, 5, 0x3F>(s, d, w);
}
// Bit 15 comes out clear.
constexpr uint16_t Fields555(uint16_t s, uint16_t d, int w) {
    return Fields<10, 5, 0x1F>(s, d, w);
}

// The picture's own alpha blend, rounded up: (d (255 - a) + s a + 255) >> 8.
constexpr uint8_t PictureAlpha(int s, int d, int a) {
    return static_cast<uint8_t>((d * (255 - a) + s * a + 255) >> 8);
}

}  // namespace blit::rule
