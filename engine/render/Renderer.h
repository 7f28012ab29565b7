// The forward renderer: draws a FrameDesc (instanced meshes by mesh and material, blob shadows,
// particles, world labels, then the screen canvas) into the current OpenGL context.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/render/FrameDesc.h"

namespace ff {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";

struct RendererOptions {
    std::string fontPath = kDefaultFontPath;
};

class Renderer {
public:
    explicit Renderer(RendererOptions options = {});
    // Frees GL objects, so the context must still exist and be current.
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current context: builds shaders, meshes and the glyph atlas. False and one error line
    // when the GL side cannot be set up. A missing font is not fatal: one error line and text is
    // left out.
    bool Init();
    bool Ready() const;

    // Draws the frame into the default framebuffer; the caller swaps. Instances of one mesh and
    // material share one draw call, so the call count does not grow with the number of objects.
    // Bad entries (unknown material or mesh) are left out with one error line, not once per frame.
    void Render(const FrameDesc& frame);

    // Every glDraw* call of the last frame.
    int DrawCalls() const;

    bool TextAvailable() const;
    // Pixel width of the widest line and height of the lines of text at this font size; zero when
    // there is no font.
    glm::vec2 MeasureText(std::string_view text, float pixelSize);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace ff
