#include "engine/bmp_codec.h"

#include "engine/dib.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

uint32_t U16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}
uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

int ParseBmpHeader(const uint8_t* data, size_t size, BmpLayout* out) {
    if (size < kHeadersSize)
        return CDIB::kBadBmpHeader;
    const int bits = static_cast<int>(U16(data + 28));
    if (bits != 24 && bits != 32)
        return CDIB::kBadBmpDepth;
    // Smaller (older) info headers put the sizes elsewhere.
    if (U32(data + 14) < kInfoHeaderSize)
        return CDIB::kBadBmpHeader;
    const int32_t width = static_cast<int32_t>(U32(data + 18));
    const int32_t height = static_cast<int32_t>(U32(data + 22));
    // Negative heights (top-down rows) are not written by the game's tools.
    if (!IsSanePictureSize(width, height))
        return CDIB::kBadBmpHeader;

    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitsPerPixel = bits;
    layout.pixelOffset = U32(data + 10);
    layout.rowBytes = bits == 24 ? (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}
                                 : static_cast<size_t>(width) * 4;
    // The sizes are bounded by IsSanePictureSize, so none of these sums overflow.
    const size_t rowsEnd = layout.pixelOffset + layout.rowBytes * height;
    if (layout.pixelOffset > size || rowsEnd > size)
        return CDIB::kBadBmpHeader;
    if (bits == 24 && U16(data + 6) != 0) {
        layout.hasAlphaPlane = true;
        layout.alphaOffset = rowsEnd;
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

    std::vector<uint8_t> out;
    out.reserve(kHeadersSize + imageSize + alphaSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(kHeadersSize + imageSize + alphaSize));
    Put16(out, alphaSize ? 1 : 0);  // announces the alpha plane behind the rows
    Put16(out, 0);
    Put32(out, kHeadersSize);
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, is32 ? 32 : 24);
    Put32(out, 0);  // no compression
    Put32(out, static_cast<uint32_t>(imageSize));
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);

    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* src = bgr + static_cast<size_t>(y) * stride;
        const size_t rowStart = out.size();
        for (int x = 0; x < width; ++x) {
            out.insert(out.end(), src + x * 3, src + x * 3 + 3);
            if (is32)
                out.push_back(alpha ? alpha[static_cast<size_t>(y) * alphaStride + x] : 255);
        }
        out.resize(rowStart + rowBytes, 0);
    }
    if (alphaSize) {
        for (int y = height - 1; y >= 0; --y) {
            const uint8_t* src = alpha + static_cast<size_t>(y) * alphaStride;
            out.insert(out.end(), src, src + width);
        }
    }
    return out;
}
