// An Ogg Vorbis image from arbitrary bytes: opened from memory and from a copy, read in odd
// sizes with the loop flag, a loop point and neither, and seeked. Nothing may crash, read
// outside the bytes or spin.
//
// Every Ogg page carries a CRC that the demuxer checks before the decoder sees a byte, so a
// mutation almost always costs its page. The custom mutator mends the CRC of every whole page
// after libFuzzer's mutation (but for one mutation in eight, so that damaged pages stay tried),
// and mutations of the seeds' pages reach the Vorbis decoder.

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/ogg_vorbis.h"
#include "platform/headless/headless_backend.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr size_t kPageHeaderSize = 27;  // up to the segment table
constexpr size_t kSegmentCountAt = 26;

// Sets the CRC of every page whose header, segment table and body lie within the bytes.
void MendPageChecksums(uint8_t* data, size_t size) {
    size_t at = 0;
    while (at + kPageHeaderSize <= size) {
        if (std::memcmp(data + at, "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const size_t segments = data[at + kSegmentCountAt];
        const size_t headerSize = kPageHeaderSize + segments;
        if (at + headerSize > size)
            break;
        size_t bodySize = 0;
        for (size_t i = 0; i < segments; ++i)
            bodySize += data[at + kPageHeaderSize + i];
        if (at + headerSize + bodySize > size) {
            ++at;
            continue;
        }
        ogg_page page{data + at, static_cast<long>(headerSize), data + at + headerSize,
                      static_cast<long>(bodySize)};
        ogg_page_checksum_set(&page);
        at += headerSize + bodySize;
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 8 != 0)
        MendPageChecksums(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!platform::IsInstalled())
        platform::headless::InstallHeadless();
    const uint32_t n = static_cast<uint32_t>(size);
    COggVorbis ogg;
    if (ogg.Open(data, n) != 0)
        return 0;
    static uint8_t pcm[20000];
    const uint32_t loopPoint = size > 8 ? data[size - 1] * 10u : 0;
    for (int i = 0; i < 12; ++i) {
        if (i == 4)
            ogg.SetLoopPoint(loopPoint);
        ogg.ReadPcm(pcm, 1 + (i * 4099) % sizeof pcm, i >= 8);
    }
    ogg.SeekTime(loopPoint);
    ogg.ClearRemain();
    ogg.ReadPcm(pcm, 333, false);
    COggVorbis copy;
    if (copy.OpenCopy(data, n) == 0)
        copy.ReadPcm(pcm, sizeof pcm, true);
    return 0;
}
