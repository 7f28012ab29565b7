// An SDL2 window with an OpenGL 3.3 core context (or OpenGL ES 3.0), visible for play or hidden for
// screenshots; with no display at all, a hidden context comes from SDL's offscreen driver over EGL.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace ff {

enum class WindowMode { Visible, Hidden };

struct GlContextOptions {
    std::string title = "Fortfall";
    // Window size in screen points; the drawable may be larger on high-DPI screens.
    int width = 540;
    int height = 960;
    WindowMode mode = WindowMode::Visible;
    bool resizable = true;
    bool vsync = true;
    bool fullscreen = false;
    // Multisampling; falls back to none where the display cannot do it.
    int samples = 4;
    // OpenGL ES 3.0 instead of desktop 3.3 core; the renderer's shaders keep to the common subset.
    bool gles = false;
    // An SDL video driver to insist on ("x11", "offscreen", ...); empty picks one.
    std::string videoDriver;
};

// True while some OpenGL context is current on this thread; GL calls without one abort the program.
bool HasCurrentGlContext();

class GlContext {
public:
    // Nullptr and one error line when no window or no OpenGL 3.3 (ES 3.0) context can be made; with
    // `whyNot` the reason goes there instead of the log, for a caller that says it in its own line.
    static std::unique_ptr<GlContext> Create(const GlContextOptions& options = {}, std::string* whyNot = nullptr);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool MakeCurrent();
    void Swap();

    // Pixels the frame is drawn into; give these to the camera's viewport.
    glm::ivec2 DrawableSize() const;
    glm::ivec2 WindowSize() const;

    bool Fullscreen() const;
    // Desktop-sized borderless fullscreen. False (and one error line) when the platform refuses.
    bool SetFullscreen(bool fullscreen);
    bool ToggleFullscreen() { return SetFullscreen(!Fullscreen()); }
    bool SetVsync(bool vsync);

    bool Gles() const { return _gles; }
    int Samples() const { return _samples; }
    const std::string& VideoDriver() const { return _videoDriver; }
    // GL version and renderer strings, for logs and bug reports.
    const std::string& Description() const { return _description; }
    SDL_Window* Window() const { return _window; }

private:
    GlContext() = default;

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _videoStarted = false;
    bool _gles = false;
    int _samples = 0;
    std::string _videoDriver;
    std::string _description;
};

}  // namespace ff
