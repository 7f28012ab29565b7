// Turns world labels and canvas items into the screen-space quads the overlay shader draws in one
// instanced call, in drawing order.
#pragma once

#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/FontAtlas.h"
#include "engine/render/FrameDesc.h"

namespace ff {

// One instance of the overlay program; the layout matches its per-instance attributes.
struct OverlayQuad {
    glm::vec4 rect;      // x, y, width, height in pixels
    glm::vec4 uv;        // glyphs: atlas rect
    glm::vec4 colour;
    glm::vec4 outline;
    glm::vec4 params;    // kind, fill amount, fill method, corner radius
    glm::vec4 extra;     // rotation, outline width in atlas pixels, atlas pixels per screen pixel
};

// Kinds below 16 are the ImageShape values.
inline constexpr float kOverlayGlyphFill = 16.0f;
inline constexpr float kOverlayGlyphOutline = 17.0f;

class OverlayBuilder {
public:
    void Clear() { _quads.clear(); }
    // Far labels first so nearer ones cover them. Labels behind the camera are left out.
    void AddLabels(const std::vector<WorldLabel>& labels, const CameraDesc& camera, FontAtlas* font);
    void AddCanvas(const std::vector<CanvasItem>& items, FontAtlas* font);

    const std::vector<OverlayQuad>& Quads() const { return _quads; }

private:
    void AddImage(const CanvasImage& image);
    void AddText(std::string_view text, PixelRect rect, float pixelSize, TextAlign align, glm::vec4 colour,
                 glm::vec4 outlineColour, float outlineWidth, FontAtlas* font);

    std::vector<OverlayQuad> _quads;
    std::vector<GlyphQuad> _glyphs;
};

}  // namespace ff
