// The software mixer at the game's heaviest: 19 buffers playing at once (the scene's two sets
// of nine channels and a movie's sound), streams and statics of every rate and width, mixed
// into one second of 44.1 kHz stereo in the sdl device's callback-sized blocks.
// "real_time_fraction" is the share of one core's real time that mixing takes (goal: < 0.01).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio_mixer.h"

namespace {

struct Source {
    uint16_t channels, bits;
    uint32_t rate;
    uint32_t seconds;  // 1: a stream's ring; longer: a static sound
};

void FillTone(platform::SoundBuffer& buffer, double hz) {
    const platform::WaveFormat& f = buffer.Format();
    platform::LockedRegion r;
    buffer.Lock(0, buffer.Size(), &r);
    const uint32_t frames = buffer.Size() / f.blockAlign;
    for (uint32_t i = 0; i < frames; ++i) {
        const double v = std::sin(2 * M_PI * hz * i / f.samplesPerSec) * 12000;
        for (int c = 0; c < f.channels; ++c) {
            uint8_t* p = r.part1 + i * f.blockAlign + c * (f.bitsPerSample / 8);
            if (f.bitsPerSample == 8) {
                *p = static_cast<uint8_t>(128 + v / 256);
            } else {
                const int16_t s = static_cast<int16_t>(v);
                std::memcpy(p, &s, 2);
            }
        }
    }
    buffer.Unlock(r);
}

void BM_Mix19Buffers(benchmark::State& state) {
    const Source sources[] = {
        // streams: one-second rings of Ogg Vorbis music and voices
        {2, 16, 44100, 1},
        {2, 16, 44100, 1},
        {2, 16, 44100, 1},
        {1, 16, 22050, 1},
        {1, 16, 22050, 1},
        {2, 16, 48000, 1},
        {2, 16, 32000, 1},
        // statics: effects of every kind
        {2, 16, 44100, 3},
        {1, 16, 44100, 2},
        {1, 16, 44100, 2},
        {1, 16, 22050, 2},
        {1, 16, 22050, 2},
        {1, 8, 22050, 2},
        {1, 8, 11025, 2},
        {2, 8, 22050, 2},
        {2, 16, 48000, 2},
        {1, 16, 32000, 2},
        {2, 16, 22050, 2},
        {1, 16, 44100, 2},
    };
    auto mixer = platform::AudioMixer::Create(44100);
    std::vector<std::unique_ptr<platform::SoundBuffer>> buffers;
    int n = 0;
    for (const Source& s : sources) {
        const platform::WaveFormat f = platform::MakePcmFormat(s.channels, s.rate, s.bits);
        auto buffer = mixer->CreateBuffer(f, f.avgBytesPerSec * s.seconds);
        FillTone(*buffer, 220.0 + 37 * n);
        buffer->SetVolume(-(n % 5) * 300);
        buffer->SetPan((n % 7 - 3) * 1000);
        buffer->Play(true);
        buffers.push_back(std::move(buffer));
        ++n;
    }
    constexpr uint32_t kCallbackFrames = 1024;
    std::vector<int16_t> out(kCallbackFrames * 2);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (uint32_t done = 0; done < 44100; done += kCallbackFrames) {
            mixer->Mix(out.data(), std::min(kCallbackFrames, 44100 - done));
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Each iteration is one second of sound: its seconds are the share of real time.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["real_time_fraction"] =
        elapsed.count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Mix19Buffers)->Unit(benchmark::kMillisecond);

// A 30 MB static sound written into its buffer (Lock, fill, Unlock, as a channel's load does)
// while the audio callback mixes another buffer in blocks of 1024 frames on its own thread.
// "longest_mix_ms" is the longest one block waited and took: above a callback period (23 ms)
// the sounds that play drop out.
void BM_MixDuringStaticUpload(benchmark::State& state) {
    auto mixer = platform::AudioMixer::Create(44100);
    const platform::WaveFormat f = platform::MakePcmFormat(2, 44100, 16);
    auto playing = mixer->CreateBuffer(f, f.avgBytesPerSec);
    FillTone(*playing, 440);
    playing->Play(true);
    auto upload = mixer->CreateBuffer(f, 30u << 20);
    std::atomic<bool> stop{false};
    std::atomic<int64_t> longestUs{0};
    std::thread callback([&] {
        std::vector<int16_t> out(1024 * 2);
        while (!stop.load()) {
            const auto start = std::chrono::steady_clock::now();
            mixer->Mix(out.data(), 1024);
            const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
            longestUs.store(std::max(longestUs.load(), us));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (auto _ : state) {
        platform::LockedRegion r;
        upload->Lock(0, upload->Size(), &r);
        std::memset(r.part1, 1, r.size1);
        upload->Unlock(r);
    }
    stop = true;
    callback.join();
    state.counters["longest_mix_ms"] = static_cast<double>(longestUs.load()) / 1000.0;
}
BENCHMARK(BM_MixDuringStaticUpload)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
