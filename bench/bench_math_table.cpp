// The effect tables are built once at start-up, before the window shows; this measures how long
// the player waits for them on the game's screen size without a cache file.

#include <benchmark/benchmark.h>

#include "engine/math_table.h"

namespace {

void BM_MathTableBuild(benchmark::State& state) {
    for (auto _ : state) {
        CMathTable table;
        table.Build(1024, 768, "no such cache");
        benchmark::DoNotOptimize(table.rippleTable.data());
    }
}
BENCHMARK(BM_MathTableBuild)->Unit(benchmark::kMillisecond);

}  // namespace
