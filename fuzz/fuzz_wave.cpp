// A WAVE image from arbitrary bytes: parsed, then made into a static sound buffer (PCM copied,
// compressed formats through the converter) and played for a moment, and opened as a stream
// (the route of compressed WAVE files). Nothing may crash or read outside the bytes.

#include <cstddef>
#include <cstdint>

#include "engine/mp3.h"
#include "engine/qlm_window.h"
#include "engine/sound_buffer.h"
#include "engine/sound_manager.h"
#include "engine/wave.h"
#include "platform/headless/headless_backend.h"

namespace {
platform::headless::HeadlessBackend& Backend() {
    static platform::headless::HeadlessBackend& backend = [&]() -> auto& {
        auto& b = platform::headless::InstallHeadless();
        static CQLMWindow window;
        static CSoundManager manager;
        manager.Init(window);
        return b;
    }
    ();
    return backend;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::headless::HeadlessBackend& backend = Backend();
    WaveImage wave;
    if (ParseWave(data, size, &wave) == WaveParse::kNotWave)
        return 0;
    if (wave.samples != nullptr &&
        (wave.samples < data || wave.samples + wave.sampleBytes > data + size))
        __builtin_trap();
    {
        CSoundBuffer buffer;
        if (buffer.CreateStaticSoundBuffer(CSoundManager::GetDirectSound(), data,
                                           static_cast<uint32_t>(size)) == 0) {
            buffer.SetPan(3000);
            buffer.Play(true);
            backend.clock().Advance(20);
        }
    }
    CMp3 stream;
    if (stream.OpenStream(data, static_cast<uint32_t>(size)) == 0) {
        uint8_t pcm[8192];
        for (int i = 0; i < 8; ++i)
            stream.CopyPcm(pcm, sizeof pcm, i % 2 == 0);
        stream.Rewind();
        stream.CopyPcm(pcm, 100, false);
    }
    backend.audio().TakeOutput();
    return 0;
}
