// The cost of a whole battle frame (contacts, game components, path agents, routines, tweens, destroys)
// with a crowd of mobs and enemies marching and fighting, side by side with DetourCrowd's own update of the
// same crowd on the same mesh with the same settings, measured frame by frame in the same run.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BattleBench.h"
#include "CrowdMirror.h"

namespace {

using Clock = std::chrono::steady_clock;

// Time spent in the live crowd's own update inside the frame.
const dtCrowd* gTimedCrowd = nullptr;
Clock::duration gTimedCrowdTime{};

}  // namespace

// The linker sends every call of dtCrowd::update in this program through here (see CMakeLists.txt).
extern "C" void __real__ZN7dtCrowd6updateEfP21dtCrowdAgentDebugInfo(dtCrowd* crowd, float dt,
                                                                    dtCrowdAgentDebugInfo* debug);
extern "C" void __wrap__ZN7dtCrowd6updateEfP21dtCrowdAgentDebugInfo(dtCrowd* crowd, float dt,
                                                                    dtCrowdAgentDebugInfo* debug) {
    if (crowd != gTimedCrowd) {
        __real__ZN7dtCrowd6updateEfP21dtCrowdAgentDebugInfo(crowd, dt, debug);
        return;
    }
    auto t0 = Clock::now();
    __real__ZN7dtCrowd6updateEfP21dtCrowdAgentDebugInfo(crowd, dt, debug);
    gTimedCrowdTime += Clock::now() - t0;
}

namespace {

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

constexpr int kWarmUpFrames = 360;  // 6 s of play: the fronts have met and the churn is steady

void BM_BattleFrame(benchmark::State& state) {
    fortfall::bench::FramePhases phases;
    fortfall::bench::BattleOptions options;
    options.units = static_cast<int>(state.range(0));
    fortfall::bench::Battle battle(options);
    state.SetLabel("units from " + battle.UnitsFrom());
    battle.Populate();
    for (int f = 0; f < kWarmUpFrames; ++f) battle.Frame();
    phases.Attach();
    gTimedCrowdTime = {};

    ff::NavWorld& world = ff::NavSystem::Get().world();
    fortfall::bench::CrowdMirror mirror;
    if (!world.Crowd() ||
        !mirror.Init(*world.Crowd(), *world.Mesh(), world.CrowdCapacity(), world.Settings().maxAgentRadius)) {
        state.SkipWithError("no crowd to mirror");
        return;
    }
    double frameMs = 0, crowdMs = 0;
    std::vector<double> frameTimes, crowdTimes, ratios;
    long long crowdAgents = 0, liveUnits = 0, frames = 0;
    long long spawnedBefore = battle.keeper->spawned;
    for (auto _ : state) {
        // The mesh is never rebuilt in this battle, but follow the live crowd if it were, or if it grew.
        dtCrowd* live = world.Crowd();
        if (live != mirror.source())
            mirror.Init(*live, *world.Mesh(), world.CrowdCapacity(), world.Settings().maxAgentRadius);
        crowdAgents += mirror.Sync(*live);
        gTimedCrowd = live;
        auto t0 = Clock::now();
        mirror.Update(static_cast<float>(fortfall::bench::kFrameSeconds));
        auto t1 = Clock::now();
        battle.Frame();
        auto t2 = Clock::now();
        crowdMs += Ms(t1 - t0);
        frameMs += Ms(t2 - t1);
        frameTimes.push_back(Ms(t2 - t1));
        crowdTimes.push_back(Ms(t1 - t0));
        ratios.push_back(frameTimes.back() / crowdTimes.back());
        liveUnits += battle.LiveMobs() + battle.LiveEnemies();
        ++frames;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    auto per = [&](double v) { return v / static_cast<double>(frames); };
    // Medians: other work on the machine shows as spikes in single frames, and a frame's ratio is taken
    // against the crowd update measured just before it.
    state.counters["frame_ms"] = Median(frameTimes);
    state.counters["crowd_ms"] = Median(crowdTimes);
    state.counters["frame_vs_crowd"] = Median(ratios);
    state.counters["mean_frame_ms"] = per(frameMs);
    state.counters["mean_crowd_ms"] = per(crowdMs);
    state.counters["in_frame_crowd_ms"] = per(Ms(gTimedCrowdTime));
    gTimedCrowd = nullptr;
    state.counters["crowd_agents"] = per(static_cast<double>(crowdAgents));
    state.counters["live_units"] = per(static_cast<double>(liveUnits));
    for (int p = 0; p < fortfall::bench::FramePhases::kPhases; ++p) {
        state.counters[std::string("ms_") + fortfall::bench::FramePhases::Name(p)] = phases.MsPerFrame(p);
    }
    phases.Detach();
    state.counters["spawned_per_frame"] = per(static_cast<double>(battle.keeper->spawned - spawnedBefore));
}

// Heap in use (operator new and the C allocator alike, so the crowd's own allocations count too).
double HeapBytes() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Peak heap of the battle per live unit, over what the same battle holds with no units: the scene, its
// managers, the navigation mesh and the crowd's fixed-size agent pool are counted once, not per unit.
void BM_BattleMemory(benchmark::State& state) {
    fortfall::bench::BattleOptions options;
    options.units = static_cast<int>(state.range(0));
    fortfall::bench::Battle battle(options);
    battle.Frame();  // managers start, the mesh and the crowd are built
    double base = HeapBytes();
    battle.Populate();
    double peak = 0.0, perUnitAtPeak = 0.0;
    for (auto _ : state) {
        battle.Frame();
        double heap = HeapBytes() - base;
        int live = battle.LiveMobs() + battle.LiveEnemies();
        if (heap > peak && live > 0) {
            peak = heap;
            perUnitAtPeak = heap / live;
        }
    }
    // What one copy of each template costs on its own, for the record.
    for (auto [name, templ] : {std::pair{"bytes_per_mob", battle.keeper->mobTemplate.Get()},
                               std::pair{"bytes_per_enemy", battle.keeper->enemyTemplate.Get()}}) {
        std::vector<ff::GameObject*> copies;
        double before = HeapBytes();
        for (int i = 0; i < 100; ++i)
            copies.push_back(ff::Instantiate(*templ, ff::Vec3(0, 0, 30), ff::QuatIdentity()));
        state.counters[name] = (HeapBytes() - before) / 100.0;
        for (ff::GameObject* c : copies) ff::DestroyImmediate(c);
    }
    state.counters["bytes_per_unit"] = perUnitAtPeak;
    state.counters["peak_heap_mb"] = peak / (1024.0 * 1024.0);
}

BENCHMARK(BM_BattleFrame)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleMemory)->Arg(2000)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
