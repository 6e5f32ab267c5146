// One frame of each heavy transition and of a full snowfall at 1024 x 768 in 8888, drawn onto
// a 1280-wide screen as the game's back surface is. The peer is BM_Memcpy (bench_blit.cpp) of
// the same frame in the same run: a frame should stay within four times the memcpy of the
// bytes it writes.

#include <benchmark/benchmark.h>

#include <random>

#include "engine/direct_draw_surface.h"
#include "engine/math_table.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_presenter.h"
#include "presentation/mask_transitions.h"
#include "presentation/procedural_transitions.h"
#include "presentation/weather.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr uint32_t kLong = 1000000;  // no run ends while measured

class Owner : public CTask {
public:
    int Done() { return 1; }
};

// The screen, two pictures and a work surface, in 8888, on the headless display; the engine
// clock stands still half-way through a long transition.
struct Frames {
    Frames() {
        platform::headless::InstallHeadless().presenter().SetFrameHistory(0);
        screen.CreateSurface(&display, 1280, kH, kSystemMemory, 8888);
        for (CDirectDrawSurface* s : {&oldPicture, &newPicture, &work})
            s->CreateSurface(&display, kW, kH, kSystemMemory, 8888);
        oldPicture.Fill(200, 40, 10);
        newPicture.Fill(10, 90, 240);
        // A rule mask as drawn for the demo: a diagonal gradient with a fine grain.
        mask.Create(kW, kH);
        std::mt19937 rng(5);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x)
                mask.GetRow(y)[x] = static_cast<uint8_t>((x + y) * 240 / (kW + kH) + (rng() & 15));
        }
    }
    void HalfWay() { platform::headless::InstallHeadless().clock().Advance(kLong / 2); }
    void Report(benchmark::State& state) {
        state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
    }

    platform::headless::HeadlessPresenter display;
    CDirectDrawSurface screen, oldPicture, newPicture, work;
    CAlphaPlane mask;
    Owner owner;
};

void BM_MaskCross8888(benchmark::State& state) {
    Frames f;
    CUpdateMaskCross cross;
    cross.Start(kLong, &f.mask, &f.screen, &f.oldPicture, &f.newPicture, 0, &f.owner, &Owner::Done);
    f.HalfWay();
    for (auto _ : state) {
        cross.Update();
        benchmark::ClobberMemory();
    }
    f.Report(state);
}
BENCHMARK(BM_MaskCross8888)->Unit(benchmark::kMicrosecond);

void BM_ImageCross8888(benchmark::State& state) {
    Frames f;
    CUpdateImageCross cross;
    cross.Start(kLong, &f.mask, &f.screen, &f.oldPicture, &f.newPicture, &f.owner, &Owner::Done);
    f.HalfWay();
    for (auto _ : state) {
        cross.Update();
        benchmark::ClobberMemory();
    }
    f.Report(state);
}
BENCHMARK(BM_ImageCross8888)->Unit(benchmark::kMicrosecond);

void BM_Circle8888(benchmark::State& state) {
    Frames f;
    g_MathTable().Build(kW, kH);
    CUpdateCircle circle;
    circle.Start(kLong, CUpdateCircle::kModeCircle, &f.screen, &f.oldPicture, &f.newPicture,
                 &f.owner, &Owner::Done);
    f.HalfWay();
    for (auto _ : state) {
        circle.Update();
        benchmark::ClobberMemory();
    }
    f.Report(state);
}
BENCHMARK(BM_Circle8888)->Unit(benchmark::kMicrosecond);

void BM_Water8888(benchmark::State& state) {
    Frames f;
    CUpdateWater water;
    water.Start(kLong, &f.screen, &f.oldPicture, &f.newPicture, &f.work, &f.owner, &Owner::Done);
    f.HalfWay();
    for (auto _ : state) {
        water.Update();
        benchmark::ClobberMemory();
    }
    f.Report(state);
}
BENCHMARK(BM_Water8888)->Unit(benchmark::kMicrosecond);

void BM_EasySnow2000(benchmark::State& state) {
    Frames f;
    CEasySnow snow;
    for (int i = 0; i < 3; ++i) {
        CDirectDrawSurface* sheet = snow.GetSheet(i);
        sheet->CreateSurface(&f.display, 32, 32, kSystemMemory, 8888);
        sheet->Fill(120, 120, 140);
    }
    snow.SetParams(1999, 0, 1.0, 5, 50, 20, 0.0);
    snow.Reset(&f.screen, 1);
    for (auto _ : state) {
        snow.DrawAll(&f.screen);
        benchmark::ClobberMemory();
    }
    f.Report(state);
}
BENCHMARK(BM_EasySnow2000)->Unit(benchmark::kMicrosecond);

}  // namespace
