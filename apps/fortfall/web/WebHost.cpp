#include "WebHost.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "../GameLoop.h"
#include "../Options.h"
#include "../AssetDir.h"
#include "../WindowHost.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/web/BrowserSave.h"
#include "engine/render/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/Canvas.h"

extern "C" {
// screen-lib.js
void ff_web_safe_insets(int* out);
int ff_web_turned_away();
}

namespace fortfall::app {
namespace {

constexpr const char* kCanvas = "#canvas";

// The canvas's size in CSS pixels: the phone's viewport, which the page's style gives it.
glm::ivec2 CanvasCssSize() {
    double width = 0;
    double height = 0;
    if (emscripten_get_element_css_size(kCanvas, &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) return {0, 0};
    return {static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
}

class WebHost : public FrameHost {
public:
    explicit WebHost(const Options& o) : _options(o) {}

    bool Open(std::string& error) {
        ff::GlContextOptions go;
        glm::ivec2 css = CanvasCssSize();
        go.width = css.x > 0 ? css.x : _options.width;
        go.height = css.y > 0 ? css.y : _options.height;
        go.gles = true;       // WebGL 2
        go.resizable = true;  // SDL then follows the page's size and pixel ratio (rotation, resizing)
        go.vsync = false;     // the browser's animation frame paces the loop
        _context = ff::GlContext::Create(go);
        if (!_context) {
            error = "cannot get a WebGL 2 context from the browser";
            return false;
        }
        _renderer = std::make_unique<ff::Renderer>(ff::RendererOptions{FontPath(_options.assetDir)});
        if (!_renderer->Init()) {
            error = "the renderer could not start on this WebGL 2 context";
            return false;
        }
        _last = emscripten_get_now();
        return true;
    }

    bool PumpEvents(ff::InputState& input) override {
        FollowCanvasSize();
        FollowSafeArea();
        glm::ivec2 ws = _context->WindowSize();
        input.SetWindowSize(ws.x, ws.y);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // A page cannot be closed from inside; SDL_QUIT only comes when the page goes.
            (void)_sdl.Feed(e, input, ws.x, ws.y);
        }
        // The size the canvas has after its events, for everything this frame places and draws.
        ff::UseDrawable(_context->DrawableSize());
        return true;
    }

    double FrameSeconds() override {
        double now = emscripten_get_now();
        double dt = (now - _last) / 1000.0;
        _last = now;
        return std::clamp(dt, 0.0, 0.1);
    }

    void Present() override {
        ff::Scene* scene = ff::Engine::Get().activeScene();
        if (scene) {
            _sceneRenderer.Build(*scene, _context->DrawableSize(), _frame);
            _renderer->Render(_frame);
        }
        // The browser shows the canvas when the frame returns; a saved change goes to IndexedDB now.
        ff::SyncBrowserSaveIfChanged();
        ReportScene();
    }

    // The browser calls the frame once per animation frame. The function never returns: the stack
    // below it (RunGame's frame, which the loop's state lives in) stays as it is while the page runs.
    void RunFrames(const std::function<bool()>& frame) override {
        _step = &frame;
        emscripten_set_main_loop_arg(&WebHost::Step, this, 0, 1);
    }

private:
    static void Step(void* self) {
        auto* host = static_cast<WebHost*>(self);
        // Under the page's "turn your phone" screen the game holds still: no time passes for it.
        const bool turned = ff_web_turned_away() != 0;
        if (turned != host->_turned) {
            host->_turned = turned;
            ff::Log::Info(turned ? "web: the game holds while the phone is on its side" : "web: the game goes on");
        }
        if (turned) {
            host->FollowCanvasSize();
            host->_last = emscripten_get_now();
            return;
        }
        if (!(*host->_step)()) {
            emscripten_cancel_main_loop();
            ff::Log::Info("web: the game ended");
            ff::SyncBrowserSaveIfChanged();
        }
    }

    // One console line per scene shown: what a page's log (and the browser test) follows the game by.
    void ReportScene() {
        const int active = ff::SceneManager::ActiveBuildIndex();
        if (active == _scene) return;
        _scene = active;
        const auto& scenes = ff::Engine::Get().sceneList();
        const bool known = active >= 0 && static_cast<size_t>(active) < scenes.size();
        const glm::ivec2 drawable = _context->DrawableSize();
        ff::Log::Info("web: scene " + std::to_string(active) + " " + (known ? scenes[active].name : std::string("?")) +
                      " shown at " + std::to_string(drawable.x) + "x" + std::to_string(drawable.y) + " pixels");
    }

    // The notch and the home bar, as the page's CSS reports them, in drawable pixels.
    void FollowSafeArea() {
        int css[4] = {0, 0, 0, 0};
        ff_web_safe_insets(css);
        const glm::ivec2 ws = _context->WindowSize();
        const glm::ivec2 ds = _context->DrawableSize();
        auto scale = [](int inset, int to, int from) { return from > 0 ? inset * to / from : inset; };
        const ff::SafeInsets insets{scale(css[0], ds.y, ws.y), scale(css[1], ds.x, ws.x), scale(css[2], ds.y, ws.y),
                                    scale(css[3], ds.x, ws.x)};
        if (insets != ff::Canvas::SafeInsetsReported()) ff::Canvas::SetSafeInsets(insets);
    }

    // SDL follows the window's resize events; a canvas resized by the page without one (a changed
    // pixel ratio, a style change) is caught here.
    void FollowCanvasSize() {
        glm::ivec2 css = CanvasCssSize();
        glm::ivec2 ws = _context->WindowSize();
        if (css.x > 0 && css.y > 0 && css != ws) SDL_SetWindowSize(_context->Window(), css.x, css.y);
    }

    Options _options;
    std::unique_ptr<ff::GlContext> _context;
    std::unique_ptr<ff::Renderer> _renderer;
    ff::SceneRenderer _sceneRenderer;
    ff::FrameDesc _frame;
    ff::SdlInput _sdl;
    double _last = 0;
    int _scene = -1;
    bool _turned = false;
    const std::function<bool()>* _step = nullptr;
};

// Built on the heap and never freed: the page keeps the game until it closes. Nothing with a destructor
// may be on the stack between main and RunGame, or the unwinding that ends main (the browser's loop
// takes over) would free RunGame's frame (see docs/web.md, "The main loop").
Options* BrowserOptions(int argc, char** argv) {
    std::string error;
    auto parsed = ParseOptions(argc, argv, error);
    if (!parsed) {
        ff::Log::Error(error);
        return nullptr;
    }
    auto* o = new Options(*parsed);
    o->assetDir = FORTFALL_WEB_ASSET_DIR;
    o->prefsPath = std::string(FORTFALL_WEB_SAVE_DIR) + "/prefs.sqlite";
    o->verbose = true;  // the log goes to the browser's console
    return o;
}

WebHost* OpenHost(const Options& o) {
    // A finger is the finger only: no mouse events made up from touches (each tap would count twice).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    auto host = std::make_unique<WebHost>(o);
    std::string error;
    if (!host->Open(error)) {
        ff::Log::Error(error);
        return nullptr;
    }
    ff::WatchBrowserSave(FORTFALL_WEB_SAVE_DIR);
    return host.release();
}

}  // namespace

int RunInBrowser(int argc, char** argv) {
    Options* options = BrowserOptions(argc, argv);
    if (!options) return 2;
    WebHost* host = OpenHost(*options);
    if (!host) return 6;
    return RunGame(*options, *host);
}

}  // namespace fortfall::app
