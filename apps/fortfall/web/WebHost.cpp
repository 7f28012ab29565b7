#include "WebHost.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>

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
        if (_options.headless) return 1.0 / _options.fps;
        double now = emscripten_get_now();
        double dt = (now - _last) / 1000.0;
        _last = now;
        return std::max(dt, 0.0);  // the step clock takes what a frame may hold
    }

    void Present() override {
        // Headless, the frames of one animation frame are drawn once, by the last of them.
        _drawn = !_options.headless || emscripten_get_now() - _batchStart >= kHeadlessBatchMs;
        ff::Scene* scene = ff::Engine::Get().activeScene();
        if (scene && _drawn) {
            _sceneRenderer.Build(*scene, _context->DrawableSize(), _frame);
            _renderer->Render(_frame);
        }
        // The browser shows the canvas when the frame returns; a saved change goes to IndexedDB now.
        ff::SyncBrowserSaveIfChanged();
        ReportScene();
    }

    // The browser calls the frame once per animation frame (headless: as many frames as fit in
    // kHeadlessBatchMs), and `finish` once a frame has returned false. The function never returns: the
    // stack below it (RunGame's frame, which the loop's state lives in) stays as it is while the page runs.
    int RunFrames(const std::function<bool()>& frame, const std::function<int()>& finish) override {
        _step = &frame;
        _finish = &finish;
        emscripten_set_main_loop_arg(&WebHost::Step, this, 0, 1);
        return 0;
    }

private:
    // Wall time of game frames per animation frame in a headless run, whose frames do not wait for the
    // clock: a level of the bot plays in seconds, drawn a few times a second.
    static constexpr double kHeadlessBatchMs = 100.0;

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
        host->_batchStart = emscripten_get_now();
        bool more = true;
        do {
            more = (*host->_step)();
        } while (more && !host->_drawn);
        if (!more) {
            emscripten_cancel_main_loop();
            const int status = (*host->_finish)();
            ff::Log::Info("web: the game ended with status " + std::to_string(status));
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
    const std::function<int()>* _finish = nullptr;
    double _batchStart = 0;
    bool _drawn = true;
};

// The command line of a page comes from its address (shell.html: ?args=--autoplay+--scene+1), which
// anyone can link to: it may say how the game plays and for how long, and ask for a report in the page's
// memory (under /tmp/, or "-" for the console), but name no other file, so a link can neither read nor
// overwrite the save. Empty when the arguments are usable, else why not.
std::string UnusableBrowserArgument(int argc, char** argv) {
    static const std::set<std::string, std::less<>> kSwitches = {
        "--headless", "--autoplay", "--autoplay-multiplier", "--autoplay-shop", "--autoplay-fill", "--verbose",
    };
    static const std::set<std::string, std::less<>> kValues = {
        "--scene", "--seed", "--fps", "--seconds", "--until", "--levels", "--report", "--layout-report",
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (kSwitches.count(a)) continue;
        if (!kValues.count(a)) return std::string(a) + " cannot be given to the game in a page";
        if (++i >= argc) return std::string(a) + " needs a value";
        const std::string_view value = argv[i];
        if (a == "--report" && value != "-" &&
            (value.rfind("/tmp/", 0) != 0 || value.find("..") != std::string_view::npos))
            return "--report in a page writes to the console (-) or under /tmp/, not to " +
                   std::string(value);
        if (a == "--layout-report" && (value.rfind("/tmp/", 0) != 0 || value.find("..") != std::string_view::npos))
            return "--layout-report in a page writes under /tmp/, not to " + std::string(value);
    }
    return {};
}

// Built on the heap and never freed: the page keeps the game until it closes. Nothing with a destructor
// may be on the stack between main and RunGame, or the unwinding that ends main (the browser's loop
// takes over) would free RunGame's frame (see docs/web.md, "The main loop"). Arguments that cannot be
// used get one error line, and the game starts as it does without any.
Options* BrowserOptions(int argc, char** argv) {
    std::string error = UnusableBrowserArgument(argc, argv);
    if (!error.empty()) {
        ff::Log::Error("web: the page's arguments are ignored: " + ff::Log::Printable(error));
        argc = std::min(argc, 1);
    }
    auto parsed = ParseOptions(argc, argv, error);
    if (!parsed) {
        ff::Log::Error("web: the page's arguments are ignored: " + ff::Log::Printable(error));
        argc = std::min(argc, 1);
        parsed = ParseOptions(argc, argv, error);
        if (!parsed) return nullptr;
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
