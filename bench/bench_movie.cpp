// A decoded 1024 x 768 movie frame (planar YUV 4:2:0, as MPEG pictures come) converted into an
// 8888 surface, as the movie stream does for every frame; BM_Memcpy (bench_blit.cpp) copies the
// same 8888 bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/movie_decoder.h"

namespace {

constexpr int kW = 1024, kH = 768;

void BM_MovieFrameToSurface(benchmark::State& state) {
    std::vector<uint8_t> y(size_t{kW} * kH), u(size_t{kW / 2} * (kH / 2)), v(u.size());
    for (int row = 0; row < kH; ++row) {
        for (int x = 0; x < kW; ++x)
            y[static_cast<size_t>(row) * kW + x] = static_cast<uint8_t>(16 + (x + row) % 220);
    }
    for (size_t i = 0; i < u.size(); ++i) {
        u[i] = static_cast<uint8_t>(64 + i % 128);
        v[i] = static_cast<uint8_t>(192 - i % 128);
    }
    const uint8_t* planes[3] = {y.data(), u.data(), v.data()};
    const int strides[3] = {kW, kW / 2, kW / 2};
    std::vector<uint8_t> surface(size_t{kW} * kH * 4);
    platform::MovieFrameConverter converter(kW, kH, platform::kLayoutXrgb8888);
    for (auto _ : state) {
        converter.Convert(kW, kH, platform::MovieFrameConverter::Yuv420Format(), planes, strides,
                          surface.data(), kW * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_MovieFrameToSurface)->Unit(benchmark::kMicrosecond);

}  // namespace
