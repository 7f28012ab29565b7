// The browser benchmark's page (scripts/web-bench): the benchmark battle of bench/BattleBench.h (the
// shipped units, four forts that never fall, a keeper holding N live units, the battle scene's scenery)
// played in the page and drawn by the game's renderer into its canvas, the whole field in view, one frame
// per animation frame at a fixed 1/60 s. After kWarmFrames it times kFrames frames: the main thread's work
// in each (the engine's tick, of it the crowd's update, and the renderer building and issuing its draws;
// what the GPU then does is the browser's, in another process), then prints one line:
//   bench: units 300 frames 600 frame p50 .. p95 .. p99 .. max .. tick p50 .. p95 .. crowd p50 .. p95 ..
//   build p50 .. p95 .. draw p50 .. p95 .. live .. offMesh .. drawCalls .. (milliseconds)
// The page's address gives the number of units (?units=1000, 300 by default).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../BattleBench.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"

namespace {

int kWarmFrames = 360;  // 6 s of play: the crowd at strength, the fights going
int kFrames = 600;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t at =
        std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1);
    return v[at];
}

struct BenchPage {
    std::unique_ptr<ff::GlContext> context;
    std::unique_ptr<ff::Renderer> renderer;
    ff::SceneRenderer sceneRenderer;
    ff::FrameDesc frame;
    std::unique_ptr<fortfall::bench::Battle> battle;
    int units = 300;
    int frames = 0;
    std::vector<double> total, tick, crowd, build, draw;
    std::vector<int> drawCalls;

    bool Open(std::string& error) {
        double cssWidth = 0;
        double cssHeight = 0;
        emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
        ff::GlContextOptions go;
        go.width = cssWidth > 0 ? static_cast<int>(std::lround(cssWidth)) : 360;
        go.height = cssHeight > 0 ? static_cast<int>(std::lround(cssHeight)) : 640;
        go.gles = true;
        go.vsync = false;
        context = ff::GlContext::Create(go);
        if (!context) {
            error = "no WebGL 2 context";
            return false;
        }
        renderer = std::make_unique<ff::Renderer>(ff::RendererOptions{"/assets/fonts/Quicksand-Bold.ttf"});
        if (!renderer->Init()) {
            error = "the renderer did not start";
            return false;
        }
        fortfall::bench::BattleOptions options;
        options.units = units;
        options.meshes = true;
        battle = std::make_unique<fortfall::bench::Battle>(options);
        if (!battle->ok()) {
            error = battle->error();
            return false;
        }
        if (ff::GameObject* scenery = battle->UnitScene()->Find("Scenery")) ff::Instantiate(*scenery);
        battle->Populate();
        // The whole field from above: every unit is on screen.
        if (ff::Camera* cam = ff::Camera::main()) {
            cam->transform().SetPosition(ff::Vec3(0, 72, fortfall::bench::kFortZ * 0.5f));
            cam->transform().SetEulerAngles(ff::Vec3(90, 0, 0));
        }
        return true;
    }

    // One animation frame; false once the figures are out.
    bool Frame() {
        const double start = emscripten_get_now();
        const double crowdBefore = ff::NavSystem::Get().world().crowdUpdateSeconds();
        battle->Frame();
        const double crowdMs = (ff::NavSystem::Get().world().crowdUpdateSeconds() - crowdBefore) * 1000.0;
        const double ticked = emscripten_get_now();
        sceneRenderer.Build(*battle->scene, context->DrawableSize(), frame);
        const double built = emscripten_get_now();
        renderer->Render(frame);
        const double drawn = emscripten_get_now();
        if (++frames <= kWarmFrames) return true;
        total.push_back(drawn - start);
        tick.push_back(ticked - start);
        crowd.push_back(crowdMs);
        build.push_back(built - ticked);
        draw.push_back(drawn - built);
        drawCalls.push_back(renderer->DrawCalls());
        if (static_cast<int>(total.size()) < kFrames) return true;
        std::printf(
            "bench: units %d frames %zu frame p50 %.3f p95 %.3f p99 %.3f max %.3f tick p50 %.3f p95 %.3f "
            "crowd p50 %.3f p95 %.3f build p50 %.3f p95 %.3f draw p50 %.3f p95 %.3f live %d offMesh %d "
            "drawCalls %d\n",
            units, total.size(), Percentile(total, 0.5), Percentile(total, 0.95), Percentile(total, 0.99),
            Percentile(total, 1.0), Percentile(tick, 0.5), Percentile(tick, 0.95), Percentile(crowd, 0.5),
            Percentile(crowd, 0.95), Percentile(build, 0.5), Percentile(build, 0.95), Percentile(draw, 0.5),
            Percentile(draw, 0.95), battle->LiveMobs() + battle->LiveEnemies(),
            fortfall::bench::Battle::AgentsOffMesh(), drawCalls[drawCalls.size() / 2]);
        std::fflush(stdout);
        return false;
    }

    static void Step(void* self) {
        if (!static_cast<BenchPage*>(self)->Frame()) emscripten_cancel_main_loop();
    }
};

// On the heap and never freed: the browser's loop runs it after main has returned by throwing.
BenchPage* OpenPage(int argc, char** argv) {
    auto* page = new BenchPage();
    if (argc > 1) page->units = std::max(2, std::atoi(argv[1]));
    if (argc > 3) {
        kWarmFrames = std::max(0, std::atoi(argv[2]));
        kFrames = std::max(1, std::atoi(argv[3]));
    }
    std::string error;
    if (!page->Open(error)) {
        std::printf("bench: FAIL %s\n", error.c_str());
        std::fflush(stdout);
        return nullptr;
    }
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    BenchPage* page = OpenPage(argc, argv);
    if (!page) return 1;
    emscripten_set_main_loop_arg(&BenchPage::Step, page, 0, 1);
    return 0;
}
