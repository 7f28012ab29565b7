// What one fired unit costs as the shipped battle scenes build it: objects and heap per copy of each unit
// template, and the time of one copy, in a live battle (the copies wake: path agent, collider, routines).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/Runtime.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "game/GameComponents.h"

namespace {

// `hblkhd` adds the large blocks that malloc maps on their own, which `uordblks` leaves out. The
// sum is a double, so a difference of two readings can go below zero instead of wrapping.
double HeapBytes() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Counts the object itself plus its whole subtree: a root with two children, one of which has a
// child, gives 1 + 1 + 2 = 4.
int CountObjects(const ff::Transform& t) {
    int n = 1;
    for (const ff::Transform* c : t.children()) n += CountObjects(*c);
    return n;
}

// The first battle scene, loaded from the shipped files and awake for one frame.
class ShippedBattle {
public:
    ShippedBattle() {
        // Registration is done once per process, while a new battle is built each time a benchmark
        // function is entered.
        static bool registered = false;
        if (!registered) {
            ff::RegisterEngineComponents();
            fortfall::RegisterGameComponents();
            registered = true;
        }
        ff::Log::SetEnabled(false);
        ff::Prefs::Install(&_prefs);
        const std::string assets = FORTFALL_ASSET_DIR;
        std::string error;
        auto scene = ff::LoadSceneFile(assets + "/scenes/battle0.json", "Battle0", 1, error, assets);
        if (!scene) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
        ff::Engine::Get().SetActiveScene(std::move(scene));
        ff::Engine::Get().Tick(1.0 / 60.0);
    }
    ~ShippedBattle() {
        // The engine shuts down while the preference store is still installed; the store is then
        // uninstalled before `_prefs` is destroyed.
        ff::Engine::Get().Shutdown();
        ff::Prefs::Install(nullptr);
    }
    ff::Scene* scene() const { return ff::Engine::Get().activeScene(); }

private:
    ff::MemoryPreferenceStore _prefs;
};

void BM_UnitCopy(benchmark::State& state, const char* templateName) {
    ShippedBattle battle;
    ff::Scene* scene = battle.scene();
    const ff::GameObject* unit = scene ? scene->FindTemplate(templateName) : nullptr;
    if (!unit) {
        state.SkipWithError("no such template in the battle scene");
        return;
    }
    std::vector<ff::GameObject*> copies;
    const double before = HeapBytes();
    // Averaging over 100 copies thins out one-time allocations: 6,400 bytes spent once add only 64
    // to the result.
    for (int i = 0; i < 100; ++i)
        copies.push_back(ff::Instantiate(*unit, ff::Vec3(0, 0, 5), ff::QuatIdentity()));
    state.counters["bytes_per_copy"] = (HeapBytes() - before) / 100.0;
    state.counters["objects_per_copy"] = CountObjects(copies.front()->transform());
    // The measured copies go before timing starts, so the loop below has one copy alive at a time.
    for (ff::GameObject* c : copies) ff::DestroyImmediate(c);
    for (auto _ : state) {
        ff::GameObject* copy = ff::Instantiate(*unit, ff::Vec3(0, 0, 5), ff::QuatIdentity());
        benchmark::DoNotOptimize(copy);
        // Destruction stays off the clock. No frame is ticked in this loop either, so the time is
        // that of `Instantiate` alone.
        state.PauseTiming();
        ff::DestroyImmediate(copy);
        state.ResumeTiming();
    }
}

// The second argument only labels the result; the third must match a template name in the loaded
// scene, or the run is skipped with an error.
BENCHMARK_CAPTURE(BM_UnitCopy, Mob, "MobBlue")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UnitCopy, Champion, "ChampionBlue")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UnitCopy, Enemy, "Enemy0")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
