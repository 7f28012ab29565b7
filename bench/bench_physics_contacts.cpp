// Cost of one contact step with the game's crowd: agents and enemies moving over the 12 m x 60 m field
// among a few hundred static colliders.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/ContactWorld.h"

namespace {

// Scatters boxes and moving spheres from a fixed seed, so runs with equal arguments start from the
// same layout, then times Move followed by Step at a 0.02 s tick. Because Move sits inside the
// timed loop, the reported time includes handing each mover's new position to the world.
constexpr float kFieldWidth = 12.0f;
constexpr float kFieldLength = 60.0f;

// Index i in movers, positions and velocities means the same body, so the three must grow
// together. Positions are integrated here and pushed to the world, not read back.
struct Crowd {
    ff::ContactWorld world;
    std::vector<ff::BodyId> movers;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> velocities;

    Crowd(int moving, int fixed) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(0.0f, kFieldWidth), z(0.0f, kFieldLength), unit(-1.0f, 1.0f),
            radius(0.25f, 0.45f);
        for (int i = 0; i < fixed; ++i) {
            ff::BodyDesc desc;
            desc.shape = ff::Box{{x(rng), 0.5f, z(rng)},
                                 {0.5f, 0.5f, 0.5f},
                                 glm::angleAxis(unit(rng) * 3.14f, glm::vec3(0, 1, 0))};
            desc.layer = 1;
            desc.trigger = i % 4 == 0;
            world.AddBody(desc);
        }
        for (int i = 0; i < moving; ++i) {
            ff::BodyDesc desc;
            const glm::vec3 p{x(rng), 0.0f, z(rng)};
            desc.shape = ff::Sphere{p, radius(rng)};
            desc.layer = 2 + i % 2;
            movers.push_back(world.AddBody(desc));
            positions.push_back(p);
            velocities.push_back(glm::vec3(unit(rng), 0.0f, unit(rng)) * 2.0f);
        }
    }

    void Move(float dt) {
        for (std::size_t i = 0; i < movers.size(); ++i) {
            glm::vec3& p = positions[i];
            glm::vec3& v = velocities[i];
            p += v * dt;
            // Only the velocity flips and the position is not clamped, so the next move of equal
            // dt brings the body back: at 2 m/s, x goes 11.98, 12.02, 11.98.
            if (p.x < 0.0f || p.x > kFieldWidth) {
                v.x = -v.x;
            }
            if (p.z < 0.0f || p.z > kFieldLength) {
                v.z = -v.z;
            }
            world.SetPosition(movers[i], p);
        }
    }
};

void BM_ContactStep(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::int64_t begun = 0;
    // One simulated second untimed, so overlaps from the random placement do not inflate begun.
    for (int i = 0; i < 50; ++i) {
        crowd.Move(0.02f);
        crowd.world.Step();
    }
    for (auto _ : state) {
        crowd.Move(0.02f);
        crowd.world.Step();
        begun += static_cast<std::int64_t>(crowd.world.BeginEvents().size());
    }
    // Pairs left after the last step, whereas begun/step averages over the timed iterations.
    state.counters["pairs"] = static_cast<double>(crowd.world.PairCount());
    state.counters["begun/step"] =
        benchmark::Counter(static_cast<double>(begun), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_ContactStep)
    ->Args({2000, 0})
    ->Args({2000, 300})
    ->Args({4000, 300})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
