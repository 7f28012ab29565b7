/*
 * Opens an SDL window and an OpenGL context as one unit and releases them together. Create settles
 * on a video driver, starts SDL video, tries window and context with falling sample counts, and
 * then asks epoxy what it really got before handing the object out. The object exists from the
 * first step, so an early return lets the destructor undo exactly what was acquired. The other
 * methods act on that window and context, and SetVsync also serves Create as its last optional
 * step.
 */
#include "engine/render/GlContext.h"

#include <cstdlib>
#include <vector>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/core/Log.h"

namespace ff {
namespace {

// An empty variable counts as unset, so DISPLAY="" is the same as no DISPLAY.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Reads only the environment: true means a display is named, not that one answers there.
bool HasDisplay() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

// The display the environment names, for messages.
std::string NamedDisplay() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    // Wayland is named first when both variables are set; with neither, the message shows
    // DISPLAY=''.
    if (wayland && *wayland) return "WAYLAND_DISPLAY='" + Log::Printable(wayland) + "'";
    return "DISPLAY='" + Log::Printable(x11 ? x11 : "") + "'";
}

// SDL counts video starts, so each true result has to be paired with one SDL_QuitSubSystem; the
// destructor does that through _videoStarted.
bool StartVideo(const std::string& driver) {
    if (driver.empty()) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The hint is process-wide. Resetting it keeps this choice from steering a later start that
    // names no driver.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return started;
}

// SDL picks the pixel format when the window is created, so this must run before SDL_CreateWindow.
void SetAttributes(const GlContextOptions& options, int samples) {
    // Attributes are global to SDL; without the reset, values from an earlier attempt or another
    // context would carry over.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Four samples ask for one multisample buffer with 4 samples; 0 or 1 ask for no buffer at all.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
}

}  // namespace

bool HasCurrentGlContext() { return SDL_GL_GetCurrentContext() != nullptr; }

std::unique_ptr<GlContext> GlContext::Create(const GlContextOptions& options, std::string* whyNot) {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<GlContext> gl(new GlContext());
    const char* api = options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    // Callers build the reason, SDL_GetError() included, before `gl` is destroyed, so the shutdown
    // cannot replace the error text.
    auto fail = [whyNot](const std::string& reason) {
        if (whyNot) *whyNot = reason;
        else Log::Error("render: " + reason);
        return nullptr;
    };

    std::string driver = options.videoDriver;
    const bool videoRunning = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    // SDL runs one video driver per process: a caller may join the running one by naming it or
    // naming none, but cannot switch it.
    if (videoRunning && !driver.empty() && driver != SDL_GetCurrentVideoDriver()) {
        return fail("cannot use video driver '" + driver + "': video already runs on '" + SDL_GetCurrentVideoDriver() + "'");
    }
    // True only when the caller, the running video and SDL_VIDEODRIVER all leave the choice open.
    // The rules below that pick or reject a driver apply just then, so an explicit choice is
    // respected.
    const bool chooseDriver = driver.empty() && !videoRunning && !std::getenv("SDL_VIDEODRIVER");
    // Screenshots on a machine without any display still get a context from the offscreen driver.
    const bool offscreenFallback = options.mode == WindowMode::Hidden && chooseDriver;
    if (offscreenFallback && !HasDisplay()) driver = "offscreen";
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // A visible window goes on the display the environment names: an X display alone is X's, so SDL
    // does not go looking for others (and the Wayland library does not complain on the way).
    if (options.mode == WindowMode::Visible && chooseDriver && !Set("WAYLAND_DISPLAY") && Set("DISPLAY")) driver = "x11";
#endif
    gl->_videoStarted = StartVideo(driver);
    // An empty `driver` means SDL's own pick failed and offscreen has not been tried yet;
    // otherwise this would repeat the same failure.
    if (!gl->_videoStarted && offscreenFallback && driver.empty()) gl->_videoStarted = StartVideo("offscreen");
    if (!gl->_videoStarted) {
        if (options.mode == WindowMode::Visible && chooseDriver) {
            return fail("no window can be opened on the display " + NamedDisplay() + " (" + SDL_GetError() + ")");
        }
        return fail(std::string("cannot start SDL video (") + SDL_GetError() + ")");
    }
    // SDL may return null here, which a std::string must not be assigned from.
    gl->_videoDriver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // A display was named but nothing answers there: SDL falls back to a driver that shows nothing (and
    // whose context can hang when it is destroyed). A visible window goes on the named display or nowhere.
    if (options.mode == WindowMode::Visible && chooseDriver && (gl->_videoDriver == "offscreen" || gl->_videoDriver == "dummy")) {
        return fail("no window can be opened on the display " + NamedDisplay() + " (nothing answers there)");
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.mode == WindowMode::Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // Multisampled pixel formats are not everywhere (EGL pbuffers, some X servers): retry without.
    std::vector<int> attempts;
    // With samples = 4 the attempts are 4, then 0; with 0 or 1 there is a single attempt without
    // multisampling.
    if (options.samples > 1) attempts.push_back(options.samples);
    attempts.push_back(0);
    for (int samples : attempts) {
        // Each attempt needs its own window, since the attributes are fixed into the window when
        // it is made.
        SetAttributes(options, samples);
        gl->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       options.width, options.height, flags);
        if (!gl->_window) continue;
        gl->_context = SDL_GL_CreateContext(gl->_window);
        if (gl->_context) {
            // This is the count asked for in the attempt that worked, not one read back from the
            // driver.
            gl->_samples = samples;
            break;
        }
        SDL_DestroyWindow(gl->_window);
        // Cleared so that the destructor does not destroy the window a second time if the last
        // attempt fails too.
        gl->_window = nullptr;
    }
    if (!gl->_context) {
        return fail(std::string("no ") + api + " context on video driver '" + gl->_videoDriver + "' (" + SDL_GetError() +
                    ")");
    }

    // epoxy answers for the current context; SDL_GL_CreateContext has just made the new one
    // current on this thread.
    gl->_gles = !epoxy_is_desktop_gl();
    // The version is ten times the major number plus the minor: 3.3 is 33 and 4.6 is 46, so a
    // newer context passes, while a desktop 3.1 gives 31 and is refused.
    const int version = epoxy_gl_version();
    if (gl->_gles != options.gles || version < (options.gles ? 30 : 33)) {
        return fail(std::string("asked for ") + api + " but got OpenGL " + (gl->_gles ? "ES " : "") +
                    std::to_string(version / 10) + "." + std::to_string(version % 10));
    }
    auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string("?");
    };
    gl->_description = text(GL_VERSION) + " on " + text(GL_RENDERER);
    // A refusal is logged by SetVsync and does not fail the creation. Without the option the swap
    // interval is left as it is.
    if (options.vsync) gl->SetVsync(true);

    glm::ivec2 drawable = gl->DrawableSize();
    Log::Info("render: " + gl->_description + " (video '" + gl->_videoDriver + "', " +
              std::to_string(drawable.x) + "x" + std::to_string(drawable.y) + " pixels, " +
              std::to_string(gl->_samples) + "x multisampling)");
    // An offscreen driver that SDL fell back to has already failed above, so this one was asked
    // for by the caller or SDL_VIDEODRIVER, or was already running.
    if (options.mode == WindowMode::Visible && gl->_videoDriver == "offscreen") {
        Log::Info("render: no display; the window is not shown");
    }
    return gl;
}

// Reverse order of creation: the context needs its window and the window needs the video
// subsystem. Each step is skipped if Create never got that far.
GlContext::~GlContext() {
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GlContext::MakeCurrent() { return SDL_GL_MakeCurrent(_window, _context) == 0; }

void GlContext::Swap() { SDL_GL_SwapWindow(_window); }

// On a screen with two pixels per point, a 540 x 960 window has a drawable of 1080 x 1920.
glm::ivec2 GlContext::DrawableSize() const {
    glm::ivec2 size{0, 0};
    SDL_GL_GetDrawableSize(_window, &size.x, &size.y);
    return size;
}

glm::ivec2 GlContext::WindowSize() const {
    glm::ivec2 size{0, 0};
    SDL_GetWindowSize(_window, &size.x, &size.y);
    return size;
}

bool GlContext::Fullscreen() const {
    // Asks SDL instead of keeping a flag, so ToggleFullscreen starts from the window's real state.
    // Either kind of fullscreen counts.
    return (SDL_GetWindowFlags(_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

bool GlContext::SetFullscreen(bool fullscreen) {
    if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Error(std::string("render: cannot switch fullscreen ") + (fullscreen ? "on" : "off") + " (" +
                   SDL_GetError() + ")");
        return false;
    }
    return true;
}

bool GlContext::SetVsync(bool vsync) {
    // The swap interval belongs to the current context, so this context must be current when it is
    // called.
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0) {
        Log::Info(std::string("render: vsync could not be switched ") + (vsync ? "on" : "off") + " (" +
                  SDL_GetError() + ")");
        return false;
    }
    return true;
}

}  // namespace ff
