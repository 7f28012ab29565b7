// Draw calls per frame, counted by the renderer, for the battle with 100 and with 2,000 units on screen:
// the game's units (as the battle scenes author them), forts, ground and the battle scenery, drawn into a
// hidden 540 x 960 window (run it under Xvfb when there is no display). Instancing by mesh and material
// should keep the count flat as the crowd grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "BattleBench.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct View {
    std::unique_ptr<ff::GlContext> context;
    std::unique_ptr<ff::Renderer> renderer;
    ff::SceneRenderer sceneRenderer;
    ff::FrameDesc frame;

    bool Open() {
        ff::GlContextOptions options;
        options.mode = ff::WindowMode::Hidden;
        options.vsync = false;
        options.width = kWidth;
        options.height = kHeight;
        context = ff::GlContext::Create(options);
        if (!context) return false;
        renderer = std::make_unique<ff::Renderer>();
        return renderer->Init();
    }
    int Draw(ff::Scene& scene) {
        sceneRenderer.Build(scene, context->DrawableSize(), frame);
        renderer->Render(frame);
        context->Swap();
        return renderer->DrawCalls();
    }
    ~View() {
        renderer.reset();  // needs its context
        context.reset();
    }
};

// The battle scene's scenery (lane, verges, trees, hills).
void AddScenery(fortfall::bench::Battle& battle) {
    if (ff::GameObject* scenery = battle.UnitScene()->Find("Scenery")) ff::Instantiate(*scenery);
}

// Units (mobs and enemies) whose position projects inside the viewport, in front of the camera.
int OnScreen(fortfall::bench::Battle& battle) {
    ff::Camera* cam = ff::Camera::main();
    if (!cam) return 0;
    int n = 0;
    for (ff::Transform* side : {battle.stages->agents.Get(), battle.stages->enemyAgents.Get()}) {
        if (!side) continue;
        for (ff::Transform* unit : side->children()) {
            ff::Vec3 p = cam->WorldToScreenPoint(unit->position());
            n += p.z > 0 && p.x >= 0 && p.x <= kWidth && p.y >= 0 && p.y <= kHeight;
        }
    }
    return n;
}

void BM_DrawCalls(benchmark::State& state) {
    View view;
    if (!view.Open()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run when there is no display)");
        return;
    }
    fortfall::bench::BattleOptions options;
    options.units = static_cast<int>(state.range(0));
    options.meshes = true;
    fortfall::bench::Battle battle(options);
    if (!battle.ok()) {
        state.SkipWithError(battle.error().c_str());
        return;
    }
    AddScenery(battle);
    battle.Populate();
    // The whole field from above, so every unit is on screen.
    if (ff::Camera* cam = ff::Camera::main()) {
        cam->transform().SetPosition(ff::Vec3(0, 72, fortfall::bench::kFortZ * 0.5f));
        cam->transform().SetEulerAngles(ff::Vec3(90, 0, 0));
    }
    for (int f = 0; f < 120; ++f) battle.Frame();
    std::vector<int> calls;
    long long onScreen = 0;
    for (auto _ : state) {
        battle.Frame();
        calls.push_back(view.Draw(*battle.scene));
        onScreen += OnScreen(battle);
    }
    std::sort(calls.begin(), calls.end());
    state.counters["draw_calls"] = calls.empty() ? 0 : calls[calls.size() / 2];
    state.counters["draw_calls_max"] = calls.empty() ? 0 : calls.back();
    state.counters["units_on_screen"] =
        static_cast<double>(onScreen) / static_cast<double>(std::max<size_t>(1, calls.size()));
    state.SetLabel("units from " + battle.UnitsFrom());
}

BENCHMARK(BM_DrawCalls)->Arg(100)->Arg(2000)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
