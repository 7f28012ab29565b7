// Cost of the tween step with the game's load: a tween for every fired unit, thousands alive at once,
// a wave of new ones every frame, and units dying with their tweens killed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

namespace {

struct Field {
    std::vector<ff::GameObject*> units;
    int next = 0;
    int completions = 0;

    explicit Field(int count) {
        ff::Engine::Get().Shutdown();
        ff::Scene& scene = ff::Engine::Get().SetActiveScene(std::make_unique<ff::Scene>("Bench", 0));
        for (int i = 0; i < count; ++i) units.push_back(scene.CreateGameObject("Unit"));
    }
    ~Field() {
        ff::Tweens::KillAll();
        ff::Engine::Get().Shutdown();
    }

    // `wave` new tweens of `life` seconds; `deaths` units lose their tweens.
    void Frame(int wave, float life, int deaths) {
        for (int i = 0; i < wave; ++i) {
            ff::Transform& t = units[static_cast<size_t>(next++) % units.size()]->transform();
            ff::Tweens::Move(t, ff::Vec3(static_cast<float>(i % 12), 0, 40), life)
                .SetEase(ff::Ease::OutQuad)
                .OnComplete([this] { ++completions; });
        }
        for (int i = 0; i < deaths; ++i) {
            ff::Tweens::Kill(*units[static_cast<size_t>(next + i * 7) % units.size()]);
        }
        ff::Engine::Get().Tick(1.0 / 60.0);
    }
};

// range(0): tweens started per frame; each lives 1 s, so about 60 times as many are alive.
void BM_TweenFrame(benchmark::State& state) {
    const int wave = static_cast<int>(state.range(0));
    Field field(wave * 70);
    for (int i = 0; i < 90; ++i) field.Frame(wave, 1.0f, wave / 10);
    for (auto _ : state) field.Frame(wave, 1.0f, wave / 10);
    state.counters["alive"] = ff::Tweens::ActiveCount();
    state.SetItemsProcessed(state.iterations() * ff::Tweens::ActiveCount());
}
BENCHMARK(BM_TweenFrame)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
