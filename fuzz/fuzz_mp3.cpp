// An MP3 file from arbitrary bytes: its header read, the whole file converted as a static
// sound is, and opened as a stream and read on with and without looping. Nothing may crash,
// read outside the bytes or write beyond the PCM it allotted.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/acm.h"
#include "engine/mp3.h"
#include "platform/headless/headless_backend.h"

namespace {
// Whole conversions larger than this are left out: they only take time.
constexpr uint32_t kMaxPcm = 64u << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!platform::IsInstalled())
        platform::headless::InstallHeadless();
    const uint32_t n = static_cast<uint32_t>(size);
    Mp3Stream header;
    if (ReadMp3Header(data, n, &header) == 0 &&
        (header.frames < data || header.frames + header.size > data + size))
        __builtin_trap();
    CAcm acm;
    if (acm.Open(data, n) == 0 && acm.GetPcmSize() <= kMaxPcm) {
        std::vector<uint8_t> pcm(acm.GetPcmSize());
        if (acm.ConvertAll(pcm.data()) == 0 && acm.GetConvertedSize() > pcm.size())
            __builtin_trap();
    }
    CMp3 stream;
    if (stream.OpenStream(data, n) == 0) {
        uint8_t pcm[10000];
        for (int i = 0; i < 6; ++i)
            stream.CopyPcm(pcm, sizeof pcm - i * 7, i >= 3);
        stream.Rewind();
        stream.CopyPcm(pcm, 4, true);
    }
    return 0;
}
