/*
 * Copies the window's back buffer into memory, flips its rows, drops the alpha channel and hands
 * the result to the PNG writer. It keeps no state between calls, and each failure logs one line
 * and returns false. Call it after drawing and before the swap, because the back buffer's contents
 * are undefined once it has been swapped.
 */
#include "engine/render/Screenshot.h"

#include <cstdint>
#include <vector>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

// Kept file-local: Debian's libstb exports the same functions, and ours must not clash with them.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/core/Log.h"

namespace ff {

bool ReadPixelsToPng(const std::string& path) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window || !SDL_GL_GetCurrentContext()) {
        Log::Error("render: no current OpenGL context to take a screenshot '" + path + "' from");
        return false;
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    if (width <= 0 || height <= 0) {
        Log::Error("render: the drawable is empty; no screenshot '" + path + "'");
        return false;
    }
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    std::vector<std::uint8_t> rgba(w * h * 4);
    // Clears errors left by earlier GL calls, so the check after glReadPixels reports only what
    // happened here.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must be packed without gaps to fit w * h * 4 bytes; an alignment of 8 would pad rows of
    // odd width and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::Error("render: reading the frame for '" + path + "' failed (GL error " + std::to_string(error) + ")");
        return false;
    }
    // GL rows run bottom-up, PNG rows top-down.
    std::vector<std::uint8_t> rgb(w * h * 3);
    for (std::size_t y = 0; y < h; ++y) {
        // With h = 3, output row 0 reads source row 2.
        const std::uint8_t* src = rgba.data() + (h - 1 - y) * w * 4;
        std::uint8_t* dst = rgb.data() + y * w * 3;
        for (std::size_t x = 0; x < w; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
        Log::Error("render: cannot write the screenshot '" + path + "'");
        return false;
    }
    return true;
}

}  // namespace ff
