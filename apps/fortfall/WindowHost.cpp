/*
 * Puts the game on screen through SDL and OpenGL, and takes screenshots for runs that show no
 * window. SceneView owns the context and the renderer and draws the active scene. WindowHost wraps
 * one for RunGame: it feeds in events, measures the time between frames, and draws, swaps and
 * paces each frame. HeadlessScreenshot keeps a separate SceneView on a hidden window.
 */
#include "WindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "AssetDir.h"
#include "GameLoop.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/GlobalInput.h"
#include "engine/platform/SdlInput.h"
#include "engine/render/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Canvas.h"

namespace fortfall::app {

// Draws the active scene into a GL context; shared by the window and by headless screenshots.
class SceneView {
public:
    // The context comes first because the renderer starts on it. After a false return the view is
    // only partly built and must not be drawn with.
    bool Open(const ff::GlContextOptions& options, const std::string& assetDir, std::string& error) {
        std::string whyNot;
        _context = ff::GlContext::Create(options, &whyNot);
        if (!_context) {
            error = "cannot open an OpenGL 3.3 window: " + whyNot + "; run with --headless";
            return false;
        }
        _renderer = std::make_unique<ff::Renderer>(ff::RendererOptions{FontPath(assetDir)});
        if (!_renderer->Init()) {
            error = "the renderer could not start on this OpenGL context";
            return false;
        }
        return true;
    }
    void Draw() {
        ff::Scene* scene = ff::Engine::Get().activeScene();
        if (!scene) return;
        glm::ivec2 size = _context->DrawableSize();
        _sceneRenderer.Build(*scene, size, _frame);
        _renderer->Render(_frame);
    }
    bool Screenshot(const std::string& path, std::string& error) {
        // Drawn afresh before the pixels are read, since the back buffer's content is undefined
        // after a swap.
        Draw();
        if (!ff::ReadPixelsToPng(path)) {
            error = "cannot write the screenshot " + path;
            return false;
        }
        return true;
    }
    ff::GlContext& context() { return *_context; }
    int drawCalls() const { return _renderer ? _renderer->DrawCalls() : 0; }

private:
    // Declared before the renderer so that it is destroyed after it: what the renderer releases
    // still has its context.
    std::unique_ptr<ff::GlContext> _context;
    std::unique_ptr<ff::Renderer> _renderer;
    ff::SceneRenderer _sceneRenderer;
    ff::FrameDesc _frame;
};

namespace {

class WindowHost : public FrameHost {
public:
    explicit WindowHost(const Options& o) : _options(o) {}

    bool Open(std::string& error) {
        ff::GlContextOptions go;
        go.width = _options.width;
        go.height = _options.height;
        go.fullscreen = _options.fullscreen;
        if (!_view.Open(go, _options.assetDir, error)) return false;
        // --safe-insets are window pixels; the canvas takes the drawable's.
        glm::ivec2 ws = _view.context().WindowSize();
        glm::ivec2 ds = _view.context().DrawableSize();
        // On a display with two pixels per window unit, an inset of 40 in a window 540 wide with a
        // drawable of 1080 becomes 40 * 1080 / 540 = 80. Multiplying first keeps the integer
        // division from losing the ratio. A window size of 0 leaves the inset unscaled.
        auto scale = [](int inset, int to, int from) { return from > 0 ? inset * to / from : inset; };
        const ff::SafeInsets& in = _options.safeInsets;
        ff::Canvas::SetSafeInsets({scale(in.top, ds.y, ws.y), scale(in.right, ds.x, ws.x), scale(in.bottom, ds.y, ws.y),
                                   scale(in.left, ds.x, ws.x)});
        // The clock starts once the window is open, so the first frame is not charged for opening
        // it.
        _last = std::chrono::steady_clock::now();
        return true;
    }

    bool PumpEvents(ff::InputState& input) override {
        glm::ivec2 ws = _view.context().WindowSize();
        input.SetWindowSize(ws.x, ws.y);
        SDL_Event e;
        bool keepGoing = true;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) _view.context().ToggleFullscreen();
            ff::SdlInputResult r = _sdl.Feed(e, input, ws.x, ws.y);
            // A quit does not break the loop: the events still queued are fed in before false is
            // returned.
            if (r.quit) keepGoing = false;
        }
        // The size the window has after its events, for everything this frame places and draws.
        ff::UseDrawable(_view.context().DrawableSize());
        return keepGoing;
    }

    double FrameSeconds() override {
        auto now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - _last).count();
        // Present measures its wait from this same mark, so this has to be called once per frame,
        // before Present.
        _last = now;
        return std::max(dt, 0.0);  // the step clock takes what a frame may hold
    }

    void Present() override {
        _view.Draw();
        _view.context().Swap();
        // Without vsync, hold the frame rate the game asked for.
        int target = ff::Engine::Get().app().targetFrameRate;
        if (target > 0) {
            double budget = 1.0 / target;
            double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - _last).count();
            // At 60 frames a second the budget is 16.67 ms; with 10 ms spent, 6.67 are left and
            // the cast makes that a delay of 6. With less than 2 ms left there is no wait, because
            // a sleep can overrun. Where vsync already held the swap, little or nothing remains to
            // wait for.
            if (spent < budget - 0.002) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
        }
    }

    bool Screenshot(const std::string& path, std::string& error) override { return _view.Screenshot(path, error); }

private:
    Options _options;
    SceneView _view;
    ff::SdlInput _sdl;
    std::chrono::steady_clock::time_point _last;
};

}  // namespace

bool HeadlessScreenshot(const Options& o, const std::string& path, std::string& error) {
    // Kept between calls, so later screenshots reuse the context and renderer. The width, height
    // and asset folder therefore count only from the call that opened it.
    static std::unique_ptr<SceneView> view;
    if (!view) {
        view = std::make_unique<SceneView>();
        ff::GlContextOptions go;
        go.width = o.width;
        go.height = o.height;
        go.mode = ff::WindowMode::Hidden;
        go.vsync = false;
        if (!view->Open(go, o.assetDir, error)) {
            // Dropped on failure, so the next call tries to open again instead of drawing with a
            // half-built view.
            view.reset();
            return false;
        }
    }
    return view->Screenshot(path, error);
}

int RunWindowed(const Options& options) {
    WindowHost host(options);
    std::string error;
    if (!host.Open(error)) {
        ff::Log::Error(error);
        // The same exit status main gives when there is no display.
        return 6;
    }
    SDL_DisableScreenSaver();  // the game keeps the screen awake while it runs
    return RunGame(options, host);
}

}  // namespace fortfall::app
