// BMP and PNG pictures from arbitrary bytes: the first byte picks the decoder.
#include <cstddef>
#include <cstdint>

#include "engine/dib.h"

// Where the sums go, so that the reads are kept.
volatile uint32_t g_sink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    CDIB dib;
    const int isBmp = data[0] & 1;
    if (dib.Decode(data + 1, size - 1, isBmp) == 0) {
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
