// Start-up cost of the game's clips: synthesising every one (the budget is well under 20 ms in a release
// build), and taking every one from a filled clip cache, as a start after the first does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/audio/ClipCache.h"
#include "engine/audio/GameClips.h"

static void BM_BuildGameClips(benchmark::State& state) {
    for (auto _ : state) {
        auto clips = ff::BuildGameClips();
        benchmark::DoNotOptimize(clips.data());
    }
}
BENCHMARK(BM_BuildGameClips)->Unit(benchmark::kMillisecond);

static void BM_LoadGameClipsCached(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "fortfall-bench-clips-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const ff::ClipCache cache(folder);
    ff::LoadGameClips(&cache);  // fills it
    ff::GameClipsLoad load;
    for (auto _ : state) {
        auto clips = ff::LoadGameClips(&cache, &load);
        benchmark::DoNotOptimize(clips.data());
    }
    state.counters["synthesised"] = load.synthesised;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadGameClipsCached)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
