// Start-up cost of synthesising every game clip (the budget is well under 20 ms in a release build).
#include <benchmark/benchmark.h>

#include "engine/audio/GameClips.h"

static void BM_BuildGameClips(benchmark::State& state) {
    for (auto _ : state) {
        auto clips = ff::BuildGameClips();
        benchmark::DoNotOptimize(clips.data());
    }
}
BENCHMARK(BM_BuildGameClips)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
