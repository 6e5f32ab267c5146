// One refill of a streamed sound: what the timer thread hands a one-second ring every 500 ms
// (half a second of 44.1 kHz 16-bit stereo, 88,200 bytes), for a PCM WAV stream, against a
// plain memcpy of the same bytes (goal: within 3x of it).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/mp3.h"
#include "engine/wave.h"
#include "tools/demo_sounds/sound_encoders.h"
#include "tools/demo_sounds/synth.h"

namespace {

constexpr uint32_t kRefillBytes = 44100 * 4 / 2;

const std::vector<uint8_t>& TenSecondWav() {
    static const std::vector<uint8_t> wav =
        demo_sounds::EncodeWav(demo_sounds::Tone(44100, 2, 441, 10000, 12000), 16);
    return wav;
}

void BM_StreamRefillWav(benchmark::State& state) {
    const std::vector<uint8_t>& wav = TenSecondWav();
    CMp3 stream;
    if (stream.OpenStream(wav.data(), static_cast<uint32_t>(wav.size())) != 0) {
        state.SkipWithError("the WAV stream does not open");
        return;
    }
    std::vector<uint8_t> ring(kRefillBytes);
    for (auto _ : state) {
        stream.CopyPcm(ring.data(), kRefillBytes, true);
        benchmark::DoNotOptimize(ring.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRefillBytes);
}
BENCHMARK(BM_StreamRefillWav)->Unit(benchmark::kMicrosecond);

// The same bytes of the same file, copied as they stand.
void BM_MemcpyRefill(benchmark::State& state) {
    const std::vector<uint8_t>& wav = TenSecondWav();
    WaveImage image;
    if (ParseWave(wav.data(), static_cast<uint32_t>(wav.size()), &image) != WaveParse::kOk) {
        state.SkipWithError("the WAV file does not parse");
        return;
    }
    std::vector<uint8_t> ring(kRefillBytes);
    uint32_t at = 0;
    for (auto _ : state) {
        if (at + kRefillBytes > image.sampleBytes)
            at = 0;
        std::memcpy(ring.data(), image.samples + at, kRefillBytes);
        at += kRefillBytes;
        benchmark::DoNotOptimize(ring.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRefillBytes);
}
BENCHMARK(BM_MemcpyRefill)->Unit(benchmark::kMicrosecond);

}  // namespace
