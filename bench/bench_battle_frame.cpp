// The cost of a whole battle frame (contacts, game components, path agents, routines, tweens, destroys)
// with a crowd of mobs and enemies marching and fighting, measured frame by frame against something run in
// the same moment, so that other work on the machine weighs on both sides of each ratio alike:
// - BM_BattleFrame: against DetourCrowd's own update of the same crowd on the same mesh with the same
//   settings, stepped just before each frame;
// - BM_FrameGrowth: a 1,000-unit and a 2,000-unit battle, each in a process of its own (the engine is one
//   per process), stepped in turn, one frame of each per pair;
// - BM_BattleMemory: the heap a battle holds per live unit. What an earlier benchmark of the same process
//   grew (pools, caches) would be counted as already there, so scripts/bench runs it in a process of its
//   own (--benchmark_filter).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "../tests/support/CountingAllocator.h"
#include "BattleBench.h"
#include "CrowdMirror.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

constexpr int kWarmUpFrames = 360;  // 6 s of play: the fronts have met and the churn is steady

// A battle of `units` at its steady churn, ready to be measured; false (with the state told why) when
// there is none.
bool Prepare(fortfall::bench::Battle& battle, benchmark::State* state) {
    if (!battle.ok()) {
        if (state) state->SkipWithError(battle.error().c_str());
        return false;
    }
    battle.Populate();
    for (int f = 0; f < kWarmUpFrames; ++f) battle.Frame();
    return true;
}

void BM_BattleFrame(benchmark::State& state) {
    fortfall::bench::FramePhases phases;
    fortfall::bench::BattleOptions options;
    options.units = static_cast<int>(state.range(0));
    fortfall::bench::Battle battle(options);
    if (!Prepare(battle, &state)) return;
    state.SetLabel("units from " + battle.UnitsFrom());
    phases.Attach();

    ff::NavWorld& world = ff::NavSystem::Get().world();
    fortfall::bench::CrowdMirror mirror;
    const ff::NavSettings& nav = world.Settings();
    if (!world.Crowd() || !mirror.Init(*world.Crowd(), *world.Mesh(), nav.maxAgentRadius, nav.corridorPolygons)) {
        state.SkipWithError("no crowd to mirror");
        return;
    }
    double frameMs = 0, crowdMs = 0;
    std::vector<double> frameTimes, crowdTimes, ratios;
    long long crowdAgents = 0, liveUnits = 0, offMesh = 0, frames = 0, allocations = 0;
    long long spawnedBefore = battle.keeper->spawned;
    const double inFrameCrowdBefore = world.crowdUpdateSeconds();
    for (auto _ : state) {
        // The mesh is never rebuilt in this battle, but follow the live crowd if it were, or if it grew.
        dtCrowd* live = world.Crowd();
        if (live != mirror.source() || live->getAgentCount() != mirror.capacity())
            mirror.Init(*live, *world.Mesh(), nav.maxAgentRadius, nav.corridorPolygons);
        crowdAgents += mirror.Sync(*live);
        auto t0 = Clock::now();
        mirror.Update(static_cast<float>(fortfall::bench::kFrameSeconds));
        auto t1 = Clock::now();
        const long long allocationsBefore = fortfall::test::Allocations();
        battle.Frame();
        auto t2 = Clock::now();
        allocations += fortfall::test::Allocations() - allocationsBefore;
        crowdMs += Ms(t1 - t0);
        frameMs += Ms(t2 - t1);
        frameTimes.push_back(Ms(t2 - t1));
        crowdTimes.push_back(Ms(t1 - t0));
        ratios.push_back(frameTimes.back() / crowdTimes.back());
        liveUnits += battle.LiveMobs() + battle.LiveEnemies();
        offMesh += fortfall::bench::Battle::AgentsOffMesh();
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
    // The game crowd's own update, timed by the engine inside the frame.
    state.counters["in_frame_crowd_ms"] = per((world.crowdUpdateSeconds() - inFrameCrowdBefore) * 1000.0);
    state.counters["crowd_agents"] = per(static_cast<double>(crowdAgents));
    state.counters["crowd_capacity"] = world.Crowd() ? world.Crowd()->getAgentCount() : 0;
    // Units the crowd had no room for; a frame with some is not of a battle of this size.
    state.counters["off_mesh_agents"] = per(static_cast<double>(offMesh));
    state.counters["live_units"] = per(static_cast<double>(liveUnits));
    state.counters["allocs_per_frame"] = per(static_cast<double>(allocations));
    for (int p = 0; p < fortfall::bench::FramePhases::kPhases; ++p) {
        state.counters[std::string("ms_") + fortfall::bench::FramePhases::Name(p)] = phases.MsPerFrame(p);
    }
    phases.Detach();
    state.counters["spawned_per_frame"] = per(static_cast<double>(battle.keeper->spawned - spawnedBefore));
}

// One battle in a child process, stepped a frame at a time on request: the parent writes a byte ('s' to
// step, 'q' to quit) and reads back the frame's time in milliseconds and the units then off the mesh
// (a negative time: no battle).
class SteppedBattle {
public:
    struct Frame {
        double ms = -1.0;
        double offMesh = 0.0;
    };

    explicit SteppedBattle(int units) {
        int toChild[2], toParent[2];
        if (pipe(toChild) != 0) return;
        if (pipe(toParent) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        _pid = fork();
        if (_pid == 0) {
            close(toChild[1]);
            close(toParent[0]);
            // _exit: the parent's buffered output and static objects are the parent's to flush and end.
            _exit(Serve(units, toChild[0], toParent[1]));
        }
        close(toChild[0]);
        close(toParent[1]);
        _command = toChild[1];
        _reply = toParent[0];
        if (_pid < 0) Close();
    }
    ~SteppedBattle() {
        if (_command >= 0) Send('q');
        Close();
        if (_pid > 0) waitpid(_pid, nullptr, 0);
    }
    SteppedBattle(const SteppedBattle&) = delete;
    SteppedBattle& operator=(const SteppedBattle&) = delete;

    // Waits for the battle to be warmed up; false when it could not be made.
    bool Ready() { return Read().ms >= 0.0; }
    // One frame; a negative time when the child is gone.
    Frame Step() { return Send('s') ? Read() : Frame{}; }

private:
    static int Serve(int units, int in, int out) {
        fortfall::bench::BattleOptions options;
        options.units = units;
        fortfall::bench::Battle battle(options);
        Frame reply;
        if (Prepare(battle, nullptr)) reply.ms = 0.0;
        if (!WriteAll(out, reply)) return 1;
        char c = 0;
        while (reply.ms >= 0.0 && read(in, &c, 1) == 1 && c == 's') {
            auto t0 = Clock::now();
            battle.Frame();
            reply.ms = Ms(Clock::now() - t0);
            reply.offMesh = fortfall::bench::Battle::AgentsOffMesh();
            if (!WriteAll(out, reply)) return 1;
        }
        return 0;
    }
    static bool WriteAll(int fd, const Frame& frame) {
        return write(fd, &frame, sizeof frame) == static_cast<ssize_t>(sizeof frame);
    }
    bool Send(char c) { return _command >= 0 && write(_command, &c, 1) == 1; }
    Frame Read() {
        Frame frame;
        if (_reply < 0) return frame;
        size_t got = 0;
        auto* bytes = reinterpret_cast<char*>(&frame);
        while (got < sizeof frame) {
            ssize_t n = read(_reply, bytes + got, sizeof frame - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Frame{};
            got += static_cast<size_t>(n);
        }
        return frame;
    }
    void Close() {
        if (_command >= 0) close(_command);
        if (_reply >= 0) close(_reply);
        _command = _reply = -1;
    }

    pid_t _pid = -1;
    int _command = -1;
    int _reply = -1;
};

// How a frame grows from 1,000 to 2,000 units: the median over pairs of the 2,000-unit frame's time over
// the 1,000-unit frame's next to it. The pair's order alternates, so neither battle always runs right
// after the other.
void BM_FrameGrowth(benchmark::State& state) {
    SteppedBattle small(static_cast<int>(state.range(0)));
    SteppedBattle large(static_cast<int>(state.range(1)));
    if (!small.Ready() || !large.Ready()) {
        state.SkipWithError("a battle could not be made");
        return;
    }
    std::vector<double> ratios, smallMs, largeMs;
    double smallOff = 0, largeOff = 0;
    for (auto _ : state) {
        const bool smallFirst = ratios.size() % 2 == 0;
        SteppedBattle::Frame a = smallFirst ? small.Step() : large.Step();
        SteppedBattle::Frame b = smallFirst ? large.Step() : small.Step();
        const SteppedBattle::Frame& s = smallFirst ? a : b;
        const SteppedBattle::Frame& l = smallFirst ? b : a;
        if (s.ms <= 0.0 || l.ms <= 0.0) {
            state.SkipWithError("a battle stopped");
            return;
        }
        ratios.push_back(l.ms / s.ms);
        smallMs.push_back(s.ms);
        largeMs.push_back(l.ms);
        smallOff += s.offMesh;
        largeOff += l.offMesh;
        state.SetIterationTime((s.ms + l.ms) / 1000.0);
    }
    const double pairs = static_cast<double>(std::max<size_t>(1, ratios.size()));
    state.counters["growth"] = Median(ratios);
    state.counters["small_frame_ms"] = Median(smallMs);
    state.counters["large_frame_ms"] = Median(largeMs);
    state.counters["small_off_mesh_agents"] = smallOff / pairs;
    state.counters["large_off_mesh_agents"] = largeOff / pairs;
}

// Peak heap of the battle per live unit, over what the same battle holds with no units: the scene, its
// managers, the navigation mesh and the crowd's fixed-size agent pool are counted once, not per unit.
void BM_BattleMemory(benchmark::State& state) {
    fortfall::bench::BattleOptions options;
    options.units = static_cast<int>(state.range(0));
    fortfall::bench::Battle battle(options);
    if (!battle.ok()) {
        state.SkipWithError(battle.error().c_str());
        return;
    }
    battle.Frame();  // managers start, the mesh and the crowd are built
    double base = fortfall::test::HeapInUseBytes();
    battle.Populate();
    double peak = 0.0, perUnitAtPeak = 0.0;
    long long offMesh = 0, frames = 0;
    for (auto _ : state) {
        battle.Frame();
        double heap = fortfall::test::HeapInUseBytes() - base;
        int live = battle.LiveMobs() + battle.LiveEnemies();
        if (heap > peak && live > 0) {
            peak = heap;
            perUnitAtPeak = heap / live;
        }
        offMesh += fortfall::bench::Battle::AgentsOffMesh();
        ++frames;
    }
    // What one copy of each template costs on its own, for the record.
    for (auto [name, templ] : {std::pair{"bytes_per_mob", battle.keeper->mobTemplate.Get()},
                               std::pair{"bytes_per_enemy", battle.keeper->enemyTemplate.Get()}}) {
        std::vector<ff::GameObject*> copies;
        double before = fortfall::test::HeapInUseBytes();
        for (int i = 0; i < 100; ++i)
            copies.push_back(ff::Instantiate(*templ, ff::Vec3(0, 0, 30), ff::QuatIdentity()));
        state.counters[name] = (fortfall::test::HeapInUseBytes() - before) / 100.0;
        for (ff::GameObject* c : copies) ff::DestroyImmediate(c);
    }
    state.counters["bytes_per_unit"] = perUnitAtPeak;
    // The room the crowd grew to: each slot is a DetourCrowd agent and its corridor, walked or not.
    state.counters["crowd_slots"] = ff::NavSystem::Get().world().CrowdCapacity();
    state.counters["peak_heap_mb"] = peak / (1024.0 * 1024.0);
    state.counters["off_mesh_agents"] = frames ? static_cast<double>(offMesh) / static_cast<double>(frames) : 0.0;
}

BENCHMARK(BM_BattleFrame)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameGrowth)->Args({1000, 2000})->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleMemory)->Arg(2000)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
