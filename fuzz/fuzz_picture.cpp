// BMP and PNG pictures from arbitrary bytes: the first byte picks the decoder.
//
// Every PNG chunk carries a CRC that the decoder checks first, so a mutation almost always ends
// in that check. The custom mutator mends the CRC of every whole chunk of a PNG input after
// libFuzzer's mutation (but for one mutation in eight, so that damaged chunks stay tried).
#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "engine/dib.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Where the sums go, so that the reads are kept.
volatile uint32_t g_sink;

namespace {

constexpr size_t kSignatureSize = 8;

bool IsBmpInput(const uint8_t* data) {
    return (data[0] & 1) != 0;
}

// Chunks: big-endian length, type, data, then the CRC of type and data.
void MendChunkChecksums(uint8_t* png, size_t size) {
    size_t at = kSignatureSize;
    while (at + 12 <= size) {
        const uint32_t length = static_cast<uint32_t>(png[at]) << 24 | png[at + 1] << 16 |
                                png[at + 2] << 8 | png[at + 3];
        if (length > size - at - 12)
            return;
        const uint8_t* typed = png + at + 4;
        const uint32_t crc = static_cast<uint32_t>(crc32(0L, typed, 4 + length));
        uint8_t* stored = png + at + 8 + length;
        stored[0] = static_cast<uint8_t>(crc >> 24);
        stored[1] = static_cast<uint8_t>(crc >> 16);
        stored[2] = static_cast<uint8_t>(crc >> 8);
        stored[3] = static_cast<uint8_t>(crc);
        at += 12 + length;
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (size > 1 && !IsBmpInput(data) && seed % 8 != 0)
        MendChunkChecksums(data + 1, size - 1);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    CDIB dib;
    if (dib.Decode(data + 1, size - 1, IsBmpInput(data)) == 0) {
        // Touch what a decoded picture promises: every row and the alpha plane.
        uint32_t sum = 0;
        for (int y = 0; y < dib.GetHeight(); ++y) {
            sum += dib.GetRow(y)[dib.GetWidth() * 3 - 1] +
                   dib.GetAlpha().GetRow(y)[dib.GetWidth() - 1];
        }
        g_sink = sum;
    }
    return 0;
}
