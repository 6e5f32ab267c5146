// velmora-samples: small stand-in media for the demo game until its real recipes exist.
//
//   velmora-samples bmp OUT WIDTH HEIGHT    24-bit bottom-up BMP: gradients, a flat band, a
//                                           green (transparent) corner
//   velmora-samples wav OUT MILLISECONDS HZ 16-bit mono 22050 Hz PCM sine with a short fade

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "engine/byte_io.h"
#include "platform/files.h"

namespace {

// The status 2 marks bad arguments, including sizes and times that Bitmap and Wave refuse, while a
// failed write ends in 1.
int Usage() {
    std::cerr << "usage: velmora-samples bmp OUT WIDTH HEIGHT\n"
                 "       velmora-samples wav OUT MILLISECONDS HZ\n";
    return 2;
}

bool Save(const char* path, const std::vector<uint8_t>& bytes) {
    const bool written = platform::WriteFileAtomic(path, bytes.data(), bytes.size());
    if (!written)
        std::cerr << "velmora-samples: cannot write " << path << "\n";
    return written;
}

int Bitmap(const char* path, int width, int height) {
    // The upper limit keeps the sizes below within 32 bits: 4096 by 4096 gives rows of 12288 bytes
    // and 50331648 pixel bytes.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return Usage();
    // BMP rows fill whole groups of four bytes: a width of 5 needs 15 bytes, rounded up to 16, and
    // the loop below writes the one missing byte as zero.
    const uint32_t rowSize = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowSize * static_cast<uint32_t>(height);
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.WriteU8('B');
    out.WriteU8('M');
    out.WriteU32(14 + 40 + pixelBytes);
    out.WriteU32(0);
    out.WriteU32(14 + 40);
    out.WriteU32(40);
    out.WriteI32(width);
    out.WriteI32(height);  // positive: bottom-up rows
    out.WriteU16(1);
    out.WriteU16(24);
    out.WriteU32(0);  // no compression
    out.WriteU32(pixelBytes);
    out.WriteI32(2835);
    out.WriteI32(2835);
    out.WriteU32(0);
    out.WriteU32(0);
    // Row 0 is the top of the picture, so counting down writes the bottom row first, as the
    // positive height in the header demands.
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < width; ++x) {
            uint8_t b = static_cast<uint8_t>(x * 255 / width);
            uint8_t g = static_cast<uint8_t>(row * 255 / height);
            uint8_t r = static_cast<uint8_t>(128 + (x ^ row) % 64);
            if (row >= height / 3 && row < height / 2)
                b = 40, g = 40, r = 120;  // flat band
            // The corner is at the top left. A width or height under 8 divides to 0 and leaves no
            // corner.
            if (x < width / 8 && row < height / 8)
                b = 0, g = 255, r = 0;  // colour key
            out.WriteU8(b);
            out.WriteU8(g);
            out.WriteU8(r);
        }
        out.WriteZeros(rowSize - static_cast<uint32_t>(width) * 3);
    }
    return Save(path, bytes) ? 0 : 1;
}

int Wave(const char* path, int milliseconds, int hz) {
    constexpr uint32_t kRate = 22050;
    // The pitch must stay below half the sample rate, 11025 Hz, to be representable. At 60000 ms
    // the product below is 1323000000, which still fits 32 bits.
    if (milliseconds <= 0 || milliseconds > 60000 || hz <= 0 || hz >= int(kRate / 2))
        return Usage();
    const uint32_t frames = kRate * static_cast<uint32_t>(milliseconds) / 1000;
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.WriteBytes("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    out.WriteU32(36 + frames * 2);
    out.WriteBytes("WAVEfmt ", 8);
    out.WriteU32(16);
    out.WriteU16(1);  // PCM
    out.WriteU16(1);  // mono
    out.WriteU32(kRate);
    out.WriteU32(kRate * 2);
    out.WriteU16(2);
    out.WriteU16(16);
    out.WriteBytes("data", 4);
    out.WriteU32(frames * 2);
    const uint32_t fade = kRate / 100;  // 10 ms at each end, so the sound starts and ends quiet
    for (uint32_t i = 0; i < frames; ++i) {
        double level = 1.0;
        if (i < fade)
            level = double(i) / fade;
        if (frames - i < fade)
            level = double(frames - i) / fade;
        // The peak of 12000 stays inside the signed 16-bit range, so the casts keep the sample's
        // bits.
        const double v = std::sin(2.0 * M_PI * hz * i / kRate) * level * 12000.0;
        out.WriteU16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
    }
    return Save(path, bytes) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5)
        return Usage();
    const std::string kind = argv[1];
    // Text without a leading number becomes 0, which both makers refuse.
    const int a = std::atoi(argv[3]);
    const int b = std::atoi(argv[4]);
    if (kind == "bmp")
        return Bitmap(argv[2], a, b);
    if (kind == "wav")
        return Wave(argv[2], a, b);
    return Usage();
}
