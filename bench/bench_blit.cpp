// The per-frame blits on the game's 1024 x 768 screen in 8888, with their peers on the same
// pixels in the same run: pixman's OVER of the same picture (converted to pixman's
// premultiplied form once, outside the timing) and a memcpy of the destination's bytes.
//
// The character picture is what a scene shows: an opaque figure with a soft edge standing in
// a transparent frame, so a row holds runs of transparent, edge and opaque pixels.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/blit/blitters.h"
#include "engine/blit/kernels.h"
#include "engine/blit/scaled_blits.h"
#include "engine/surface_view.h"

namespace {

constexpr int kW = 1024, kH = 768;

struct Picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t{kW} * kH * 4);
    std::vector<uint8_t> alpha = std::vector<uint8_t>(size_t{kW} * kH);

    SurfaceView View() {
        SurfaceView v;
        v.pixels = pixels.data();
        v.width = kW, v.height = kH, v.pitch = kW * 4, v.format = 8888;
        v.alpha = PlaneView{alpha.data(), kW, kH, kW};
        return v;
    }
};

Picture Background() {
    Picture p;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            uint8_t* q = &p.pixels[(size_t{kW} * y + x) * 4];
            q[0] = static_cast<uint8_t>(x), q[1] = static_cast<uint8_t>(y),
            q[2] = static_cast<uint8_t>(x + y);
            q[3] = 0;
        }
    }
    return p;
}

// An upright ellipse filling the middle of the screen with an 8-pixel soft edge.
Picture Character() {
    Picture p;
    std::mt19937 rng(2);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const double ex = (x - 512) / 260.0, ey = (y - 420) / 360.0;
            const double edge = (1.0 - std::sqrt(ex * ex + ey * ey)) * 260.0 / 8.0;
            const double a = std::fmin(1.0, std::fmax(0.0, edge));
            const size_t i = size_t{kW} * y + x;
            p.alpha[i] = static_cast<uint8_t>(a * 255);
            uint8_t* q = &p.pixels[i * 4];
            q[0] = static_cast<uint8_t>(rng()), q[1] = static_cast<uint8_t>(180 + (rng() & 31));
            q[2] = static_cast<uint8_t>(200), q[3] = 0;
        }
    }
    return p;
}

// A mask-transition weight map: a diagonal gradient with noise.
std::vector<uint8_t> Weights() {
    std::vector<uint8_t> w(size_t{kW} * kH);
    std::mt19937 rng(3);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x)
            w[size_t{kW} * y + x] = static_cast<uint8_t>((x + y) / 7 + (rng() & 15));
    }
    return w;
}

void Report(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 4);
}

// Runs a blit benchmark with one kernel set, putting the active one back afterwards.
class KernelChoice {
public:
    explicit KernelChoice(blit::KernelSet set) : saved_(&blit::Kernels()) { blit::UseKernels(set); }
    ~KernelChoice() {
        for (blit::KernelSet s : blit::AvailableKernelSets()) {
            if (blit::KernelsOf(s) == saved_)
                blit::UseKernels(s);
        }
    }

private:
    const blit::RowKernels* saved_;
};

void BitBltAlpha8888(benchmark::State& state) {
    Picture dst = Background(), src = Character();
    for (auto _ : state) {
        blit::BitBlt(dst.View(), 0, 0, kW, kH, src.View(), 0, 0, blit::kModeAlpha);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BlendBlt8888(benchmark::State& state) {
    Picture dst, from = Background(), to = Character();
    for (auto _ : state) {
        blit::BlendBlt(dst.View(), from.View(), 0, 0, kW, kH, to.View(), 0, 0, 128);
        benchmark::ClobberMemory();
    }
    Report(state);
}

// A slot fading in: its picture at zoom 1024 under opacity 200.
void ZoomBlendBlt8888_1024(benchmark::State& state) {
    Picture dst = Background(), src = Character();
    for (auto _ : state) {
        blit::ZoomBlendBlt(dst.View(), 0, 0, src.View(), 0, 0, kW, kH, 1024, 200, 0);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void MaskBlend8888(benchmark::State& state) {
    Picture dst, from = Background(), to = Character();
    std::vector<uint8_t> weights = Weights();
    const PlaneView map{weights.data(), kW, kH, kW};
    for (auto _ : state) {
        blit::MaskBlend(dst.View(), from.View(), to.View(), map);
        benchmark::ClobberMemory();
    }
    Report(state);
}

// Each blit under its own name with the kernels the program would choose, then with the SSE2
// and the scalar reference kernels for comparison.
void RegisterBlit(const std::string& name, void (*body)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name.c_str(), body)->Unit(benchmark::kMicrosecond);
    const std::pair<const char*, blit::KernelSet> others[] = {
        {"/sse2", blit::KernelSet::kSse2}, {"/reference", blit::KernelSet::kReference}};
    for (auto [suffix, set] : others) {
        if (blit::KernelsOf(set) == nullptr)
            continue;
        benchmark::RegisterBenchmark((name + suffix).c_str(), [body, set](benchmark::State& state) {
            KernelChoice choice(set);
            body(state);
        })->Unit(benchmark::kMicrosecond);
    }
}

[[maybe_unused]] const bool g_registered = [] {
    RegisterBlit("BM_BitBltAlpha8888", BitBltAlpha8888);
    RegisterBlit("BM_BlendBlt8888", BlendBlt8888);
    RegisterBlit("BM_ZoomBlendBlt8888_1024", ZoomBlendBlt8888_1024);
    RegisterBlit("BM_MaskBlend8888", MaskBlend8888);
    return true;
}();

void BM_PixmanOver8888(benchmark::State& state) {
    Picture dst = Background(), src = Character();
    // pixman wants premultiplied a8r8g8b8: the same picture, converted once.
    std::vector<uint32_t> premultiplied(size_t{kW} * kH);
    for (size_t i = 0; i < premultiplied.size(); ++i) {
        const uint32_t a = src.alpha[i];
        const uint8_t* q = &src.pixels[i * 4];
        const auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
        premultiplied[i] = a << 24 | pm(q[2]) << 16 | pm(q[1]) << 8 | pm(q[0]);
    }
    pixman_image_t* s =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, premultiplied.data(), kW * 4);
    pixman_image_t* d = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(dst.pixels.data()), kW * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    Report(state);
}
BENCHMARK(BM_PixmanOver8888)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
    Picture dst, src = Background();
    for (auto _ : state) {
        std::memcpy(dst.pixels.data(), src.pixels.data(), dst.pixels.size());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
