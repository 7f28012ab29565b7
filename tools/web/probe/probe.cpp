// Proves the browser build's libraries in a page: a WebGL 2 context through SDL2, a line of SDL2_ttf text
// drawn as a texture, SDL2_mixer opened, and a SQLite file on IndexedDB that counts the page's loads.
// Every result is one console line starting "probe:", which the headless-browser run reads.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// State shared by main, which creates the window and GL objects once, and Frame, which runs later
// from the browser's loop and can reach nothing local to main. textTexture stays 0 when the text
// could not be made, and Frame tests it before drawing the line.
SDL_Window* window = nullptr;
GLuint program = 0, textTexture = 0, vao = 0;
int textWidth = 0, textHeight = 0;
int frames = 0;

// Returns the shader name even when compilation fails: the log is printed here, and the failure
// then shows up again as a failed link in MakeProgram.
GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::printf("probe: FAIL shader: %s\n", log);
    }
    return shader;
}

// One program for the coloured background quad and the text quad: a texture multiplied by a colour.
bool MakeProgram() {
    // The #version directive has to open the source, so it follows the raw string's bracket with
    // no line break.
    const char* vs = R"(#version 300 es
        layout(location = 0) in vec2 aPos;
        layout(location = 1) in vec2 aUv;
        uniform vec4 uRect;  // x, y, width, height in clip space
        out vec2 vUv;
        void main() { vUv = aUv; gl_Position = vec4(uRect.xy + aPos * uRect.zw, 0.0, 1.0); })";
    // uTextured picks the texture's share: 0 mixes to plain white, leaving uColour alone; 1 takes
    // the texel, so white glyphs take the colour and keep their own alpha. uTex is never set and
    // so reads texture unit 0.
    const char* fs = R"(#version 300 es
        precision mediump float;
        in vec2 vUv;
        uniform sampler2D uTex;
        uniform vec4 uColour;
        uniform float uTextured;
        out vec4 outColour;
        void main() {
            vec4 t = mix(vec4(1.0), texture(uTex, vUv), uTextured);
            outColour = uColour * t;
        })";
    program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, vs));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // Four strip corners as x, y, u, v. v runs against y because the first row uploaded from an
    // SDL surface is its top one: the bottom corners (y 0) take v 1.
    const float quad[] = {0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0};
    GLuint vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Each vertex is 16 bytes, with the position at 0 and the texture coordinate at 8. The vertex
    // array remembers the buffer and this layout, so Frame binds only vao.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    return ok != 0;
}

bool MakeText(const char* text) {
    TTF_Font* font = TTF_OpenFont("/fonts/probe.ttf", 48);
    if (!font) {
        std::printf("probe: FAIL ttf: %s\n", TTF_GetError());
        return false;
    }
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
    // On a little-endian machine ABGR8888 lies in memory as R, G, B, A bytes, the order GL_RGBA
    // with GL_UNSIGNED_BYTE reads. A failed render passes null on, so one check covers both steps.
    SDL_Surface* rgba = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (!rgba) {
        std::printf("probe: FAIL ttf render: %s\n", TTF_GetError());
        TTF_CloseFont(font);
        return false;
    }
    textWidth = rgba->w;
    textHeight = rgba->h;
    glGenTextures(1, &textTexture);
    glBindTexture(GL_TEXTURE_2D, textTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    // Only level 0 is uploaded. The default minifying filter expects mipmaps, and without this
    // line the texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(rendered);
    TTF_CloseFont(font);
    std::printf("probe: ttf ok %dx%d\n", textWidth, textHeight);
    return true;
}

// x and y are the lower left corner in clip space, where the whole view spans -1 to 1. The program
// and vao must already be bound, and for a textured call the texture too.
void Rect(float x, float y, float w, float h, float r, float g, float b, bool textured) {
    glUniform4f(glGetUniformLocation(program, "uRect"), x, y, w, h);
    glUniform4f(glGetUniformLocation(program, "uColour"), r, g, b, 1.0f);
    glUniform1f(glGetUniformLocation(program, "uTextured"), textured ? 1.0f : 0.0f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void Frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Touch arrives as the finger and, unless the hint below says otherwise, as a synthesised mouse too.
        if (e.type == SDL_FINGERDOWN) std::printf("probe: finger down %.3f %.3f\n", e.tfinger.x, e.tfinger.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            std::printf("probe: mouse down %d %d%s\n", e.button.x, e.button.y, e.button.which == SDL_TOUCH_MOUSEID ? " (from touch)" : "");
        }
    }
    int w = 0, h = 0;
    // Asked anew each frame, so a resized canvas gets the right viewport; on a high-density screen
    // this is larger than the window size.
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.37f, 0.70f, 0.93f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vao);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Swings between 0 and 1, about 126 frames a cycle, so the unit's green runs from 0.2 to 0.64.
    float pulse = 0.5f + 0.5f * std::sin(frames * 0.05f);
    // No depth test is enabled, so later rectangles cover earlier ones: the gate must follow the
    // tower. The ground spans y -1 to -0.4.
    Rect(-1.0f, -1.0f, 2.0f, 0.6f, 0.39f, 0.76f, 0.30f, false);         // the ground
    Rect(-0.3f, -0.5f, 0.6f, 0.7f, 0.94f, 0.89f, 0.78f, false);         // a tower
    Rect(-0.1f, -0.5f, 0.2f, 0.25f, 0.29f, 0.20f, 0.15f, false);        // its gate
    Rect(-0.6f, -0.75f, 0.25f, 0.25f, 0.18f, 0.44f * pulse + 0.2f, 0.91f, false);  // a unit
    if (textTexture) {
        // The height keeps the text's proportions on a canvas that is not square. Text of 200x50
        // on 800x600 gives 1.6 * 50 / 200 * 800 / 600 = 0.533, which is 640 by 160 pixels.
        float tw = 1.6f, th = tw * textHeight / textWidth * w / h;
        glBindTexture(GL_TEXTURE_2D, textTexture);
        Rect(-tw / 2, 0.5f, tw, th, 0.12f, 0.16f, 0.30f, true);
    }
    if (++frames == 30) std::printf("probe: frame 30 drawable %dx%d\n", w, h);
}

}  // namespace

// Counts the page's loads in a SQLite file in IndexedDB; runs once the stored files have been read.
extern "C" EMSCRIPTEN_KEEPALIVE void ProbeSave() {
    sqlite3* db = nullptr;
    if (sqlite3_open("/save/probe.sqlite", &db) != SQLITE_OK) {
        std::printf("probe: FAIL sqlite open: %s\n", db ? sqlite3_errmsg(db) : "no memory");
        // SQLite can hand back a handle even when opening fails, and it still has to be closed;
        // closing null does nothing.
        sqlite3_close(db);
        return;
    }
    char* error = nullptr;
    std::string journal;
    sqlite3_exec(
        db, "PRAGMA journal_mode=WAL",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &journal, nullptr);
    // One row is added per load, so the row count is the number of loads: a third visit reports 3
    // if the earlier two were stored.
    int rc = sqlite3_exec(db,
                          "CREATE TABLE IF NOT EXISTS loads(n INTEGER);"
                          "INSERT INTO loads VALUES(1);",
                          nullptr, nullptr, &error);
    int loads = 0;
    sqlite3_stmt* count = nullptr;
    if (rc == SQLITE_OK && sqlite3_prepare_v2(db, "SELECT count(*) FROM loads", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW) {
        loads = sqlite3_column_int(count, 0);
    }
    // Finalizing comes before the close, which would refuse while a statement is open. count is
    // still null if the insert failed, and that is harmless here.
    sqlite3_finalize(count);
    if (rc != SQLITE_OK) std::printf("probe: FAIL sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
    sqlite3_close(db);
    // The page's own file system is memory: write it back to IndexedDB after each change.
    EM_ASM(FS.syncfs(false, function(err) { console.log(err ? "probe: FAIL syncfs " + err : "probe: saved"); }););
    // syncfs finishes later through its callback, so this line normally appears before "probe:
    // saved".
    std::printf("probe: sqlite %s journal=%s loads=%d\n", sqlite3_libversion(), journal.c_str(), loads);
}


int main() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // the finger only: no doubled mouse events
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::printf("probe: FAIL SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_version v;
    SDL_GetVersion(&v);
    // These attributes apply to a context created afterwards, so they come before the window. ES
    // 3.0 is what SDL maps to WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    double cssW = 0, cssH = 0;
    // The window takes the canvas's size in CSS pixels; the high-DPI flag lets the drawable grow
    // by the device pixel ratio, so 400x300 at ratio 2 draws 800x600.
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    window = SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, static_cast<int>(cssW),
                              static_cast<int>(cssH), SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::printf("probe: FAIL GL context: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("probe: sdl %d.%d.%d gl '%s' glsl '%s' css %.0fx%.0f dpr %.2f\n", v.major, v.minor, v.patch,
                reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)), cssW, cssH,
                emscripten_get_device_pixel_ratio());
    // From here on a failure is printed but does not stop the run, so the remaining libraries
    // still report.
    if (!MakeProgram()) std::printf("probe: FAIL GL program\n");
    if (TTF_Init() != 0) std::printf("probe: FAIL TTF_Init: %s\n", TTF_GetError());
    MakeText("Fortfall");
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) {
        std::printf("probe: mixer ok\n");
    } else {
        std::printf("probe: mixer unavailable: %s\n", Mix_GetError());
    }
    // Mount IndexedDB at /save and read what earlier loads stored before touching the database.
    EM_ASM({
        FS.mkdir("/save");
        FS.mount(IDBFS, {}, "/save");
        FS.syncfs(true, function(err) {
            if (err) console.log("probe: FAIL syncfs load " + err);
            else Module._ProbeSave();
        });
    });
    // A rate of 0 follows the browser's animation frames, and the last 0 lets main return while
    // Frame keeps being called. Drawing may start before the stored files arrive and ProbeSave
    // runs.
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
