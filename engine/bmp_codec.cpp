/*
 * Translates between BMP bytes in memory and the picture layout the game uses. The parser checks
 * sizes and offsets and hands back only where the rows and alpha bytes lie; CDIB::DecodeBmp then
 * copies the pixels by that layout. The encoder writes headers, rows and an optional alpha plane
 * in the arrangement the parser expects, so the row padding and the alpha marker must change in
 * both together. No state is kept between calls.
 */
#include "engine/bmp_codec.h"

#include "engine/byte_io.h"
#include "engine/dib.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

}  // namespace

int ParseBmpHeader(const uint8_t* data, size_t size, BmpLayout* out) {
    if (size < kHeadersSize)
        return CDIB::kBadBmpHeader;
    // The fields read, in file order; the headers are inside the data, so every read succeeds.
    ByteReader in({data, size});
    uint16_t alphaWord = 0, bits = 0;
    uint32_t pixelOffset = 0, infoSize = 0;
    int32_t width = 0, height = 0;
    // Passes over the signature and the stored file size; the range checks below go by `size`
    // instead.
    in.Skip(6);
    in.ReadU16(alphaWord);
    in.Skip(2);
    in.ReadU32(pixelOffset);
    in.ReadU32(infoSize);
    in.ReadI32(width);
    in.ReadI32(height);
    in.Skip(2);
    in.ReadU16(bits);
    if (bits != 24 && bits != 32)
        return CDIB::kBadBmpDepth;
    // Smaller (older) info headers put the sizes elsewhere.
    if (infoSize < kInfoHeaderSize)
        return CDIB::kBadBmpHeader;
    // Negative heights (top-down rows) are not written by the game's tools.
    if (!IsSanePictureSize(width, height))
        return CDIB::kBadBmpHeader;

    // Built locally and copied out after the last check, so a refused file leaves the caller's
    // layout as it was.
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitsPerPixel = bits;
    layout.pixelOffset = pixelOffset;
    // Rounds a 24-bit row up to a multiple of 4: width 5 gives 15 bytes, 15 + 3 = 18, stored as
    // 16.
    layout.rowBytes = bits == 24 ? (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}
                                 : static_cast<size_t>(width) * 4;
    // The sizes are bounded by IsSanePictureSize, so none of these sums overflow.
    const size_t rowsEnd = layout.pixelOffset + layout.rowBytes * height;
    if (layout.pixelOffset > size || rowsEnd > size)
        return CDIB::kBadBmpHeader;
    // The marker counts for 24-bit files only; 32-bit pixels carry their alpha in the fourth byte.
    if (bits == 24 && alphaWord != 0) {
        layout.hasAlphaPlane = true;
        layout.alphaOffset = rowsEnd;
        // The subtraction cannot wrap, because rowsEnd was found to be at most size just above.
        if (static_cast<size_t>(width) * height > size - rowsEnd)
            return CDIB::kBadBmpHeader;
    }
    *out = layout;
    return 0;
}

std::vector<uint8_t> EncodeBmp(BmpVariant variant, int width, int height, const uint8_t* bgr,
                               size_t stride, const uint8_t* alpha, size_t alphaStride) {
    const bool is32 = variant == BmpVariant::k32;
    const size_t rowBytes =
        is32 ? static_cast<size_t>(width) * 4 : (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    const size_t imageSize = rowBytes * height;
    const size_t alphaSize =
        variant == BmpVariant::k24WithAlphaPlane ? static_cast<size_t>(width) * height : 0;
    // Without alpha bytes the stored alpha is opaque.
    auto alphaAt = [&](int x, int y) -> uint8_t {
        return alpha ? alpha[static_cast<size_t>(y) * alphaStride + x] : 255;
    };

    std::vector<uint8_t> bytes;
    bytes.reserve(kHeadersSize + imageSize + alphaSize);
    ByteWriter out(bytes);
    out.WriteU8('B');
    out.WriteU8('M');
    // A 5 x 2 picture has 16-byte rows, so 54 + 32 = 86 bytes, or 96 with its 10 alpha bytes.
    out.WriteU32(static_cast<uint32_t>(kHeadersSize + imageSize + alphaSize));
    out.WriteU16(alphaSize ? 1 : 0);  // announces the alpha plane behind the rows
    out.WriteU16(0);
    out.WriteU32(kHeadersSize);
    out.WriteU32(kInfoHeaderSize);
    out.WriteI32(width);
    out.WriteI32(height);
    out.WriteU16(1);
    out.WriteU16(is32 ? 32 : 24);
    out.WriteU32(0);  // no compression
    out.WriteU32(static_cast<uint32_t>(imageSize));
    out.WriteZeros(16);

    // The height is written positive, which means bottom row first, so the top-down source is
    // walked backwards.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* src = bgr + static_cast<size_t>(y) * stride;
        if (is32) {
            for (int x = 0; x < width; ++x) {
                out.WriteBytes(src + x * 3, 3);
                out.WriteU8(alphaAt(x, y));
            }
        } else {
            out.WriteBytes(src, static_cast<size_t>(width) * 3);
            out.WriteZeros(rowBytes - static_cast<size_t>(width) * 3);
        }
    }
    if (alphaSize) {
        // One opaque row serves every line of the plane; with real alpha the vector stays empty
        // and unused.
        const std::vector<uint8_t> opaque(alpha ? 0 : width, 255);
        for (int y = height - 1; y >= 0; --y) {
            out.WriteBytes(alpha ? alpha + static_cast<size_t>(y) * alphaStride : opaque.data(),
                           width);
        }
    }
    return bytes;
}
