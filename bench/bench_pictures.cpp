// Picture decoding and the display's copies: a 1024 x 768 picture converted into an 8888
// surface (every picture loaded, every GDI-mode present), solid fills, and decoding a screen's
// worth of BMP and PNG; pixman and memcpy of the same bytes alongside.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "engine/bmp_codec.h"
#include "engine/dib.h"
#include "engine/direct_draw_surface.h"
#include "engine/draw.h"
#include "engine/png_codec.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_presenter.h"

namespace {

constexpr int kW = 1024, kH = 768;

std::vector<uint8_t> Noise(size_t bytes) {
    std::vector<uint8_t> v(bytes);
    uint32_t x = 12345;
    for (auto& b : v)
        b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16);
    return v;
}

struct Buffers {
    CDIB picture;
    std::vector<uint8_t> surface = std::vector<uint8_t>(static_cast<size_t>(kW) * 4 * kH);
    Buffers() {
        picture.Create(kW, kH, 1, 24);
        const auto noise = Noise(static_cast<size_t>(picture.GetStride()) * kH);
        std::memcpy(picture.GetBits(), noise.data(), noise.size());
    }
    DeviceContext Target() { return DeviceContext{surface.data(), kW, kH, kW * 4, 8888}; }
};

void BM_CopyBitsPictureTo8888(benchmark::State& state) {
    Buffers b;
    const DeviceContext target = b.Target();
    for (auto _ : state) {
        CopyBits(target, 0, 0, kW, kH, *b.picture.GetDC(), 0, 0);
        benchmark::DoNotOptimize(b.surface.data());
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_CopyBitsPictureTo8888);

void BM_PixmanPictureTo8888(benchmark::State& state) {
    Buffers b;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_r8g8b8, kW, kH,
                                                   reinterpret_cast<uint32_t*>(b.picture.GetBits()),
                                                   b.picture.GetStride());
    pixman_image_t* dst = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(b.surface.data()), kW * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(b.surface.data());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_PixmanPictureTo8888);

// A whole-screen present: the 24-bit picture of GDI mode onto an 8888 screen (converted on the
// way), and an 8888 back surface onto a screen of its own format.
void BM_ShowPictureOn8888Screen(benchmark::State& state) {
    platform::headless::InstallHeadless().presenter().SetFrameHistory(0);
    Buffers b;
    for (auto _ : state)
        benchmark::DoNotOptimize(ShowOnScreen(*b.picture.GetDC(), 0, 0, kW, kH, 0, 0));
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_ShowPictureOn8888Screen);

void BM_Show8888SurfaceOn8888Screen(benchmark::State& state) {
    platform::headless::InstallHeadless().presenter().SetFrameHistory(0);
    Buffers b;
    const DeviceContext source = b.Target();
    for (auto _ : state)
        benchmark::DoNotOptimize(ShowOnScreen(source, 0, 0, kW, kH, 0, 0));
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_Show8888SurfaceOn8888Screen);

void BM_MemcpySameBytes(benchmark::State& state) {
    std::vector<uint8_t> from(static_cast<size_t>(kW) * 4 * kH, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_MemcpySameBytes);

void BM_FillRect8888(benchmark::State& state) {
    platform::headless::HeadlessPresenter display;
    CDirectDrawSurface surface;
    surface.CreateSurface(&display, kW, kH, kSystemMemory, 8888);
    for (auto _ : state) {
        surface.FillRect(0, 0, kW, kH, 1, 2, 3);
        benchmark::DoNotOptimize(surface.GetDDSurface()->pixels);
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_FillRect8888);

void BM_PixmanFill8888(benchmark::State& state) {
    Buffers b;
    for (auto _ : state) {
        pixman_fill(reinterpret_cast<uint32_t*>(b.surface.data()), kW, 32, 0, 0, kW, kH, 0x010203);
        benchmark::DoNotOptimize(b.surface.data());
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_PixmanFill8888);

void BM_DecodeBmp24(benchmark::State& state) {
    const auto bgr = Noise(static_cast<size_t>(kW) * kH * 3);
    const auto file = EncodeBmp(BmpVariant::k24, kW, kH, bgr.data(), kW * 3);
    for (auto _ : state) {
        CDIB dib;
        benchmark::DoNotOptimize(dib.Decode(file.data(), file.size(), 1));
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_DecodeBmp24);

void BM_DecodePngRgba(benchmark::State& state) {
    // A smooth picture, as backgrounds are, so the file is of a realistic size.
    std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kW + x) * 4];
            p[0] = static_cast<uint8_t>(x / 4), p[1] = static_cast<uint8_t>(y / 3);
            p[2] = static_cast<uint8_t>((x + y) / 7), p[3] = 255;
        }
    }
    PngSource src;
    src.width = kW, src.height = kH, src.colorType = 6;
    src.rows = rgba.data(), src.rowBytes = static_cast<size_t>(kW) * 4;
    const auto file = EncodePng(src);
    for (auto _ : state) {
        CDIB dib;
        benchmark::DoNotOptimize(dib.Decode(file.data(), file.size(), 0));
    }
    state.counters["pixels/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kW * kH, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodePngRgba);

}  // namespace
