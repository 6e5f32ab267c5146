// An Ogg Vorbis image from arbitrary bytes: opened from memory and from a copy, read in odd
// sizes with the loop flag, a loop point and neither, and seeked. Nothing may crash, read
// outside the bytes or spin.

#include <cstddef>
#include <cstdint>

#include "engine/ogg_vorbis.h"
#include "platform/headless/headless_backend.h"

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
