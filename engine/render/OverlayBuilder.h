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

// A world label as it is drawn: its text's box in screen pixels (the letters' extent, outline included)
// and its font size, for labels[index]. Listed far to near, the order they are drawn in.
struct PlacedLabel {
    std::size_t index = 0;
    PixelRect box;
    float pixelSize = 0.0f;
    float depth = 0.0f;
};
// A label that was not drawn because something was in its way: labels[index] gave way to canvas[blocker]
// (toCanvas), to labels[blocker], or, with blocker npos, to the screen's edge.
struct LabelGaveWay {
    std::size_t index = 0;
    bool toCanvas = false;
    std::size_t blocker = 0;
    PixelRect box;
};
// Projects and sizes the labels that show: behind the camera, too small or without a font, a label is
// left out. World labels never lie on the HUD, on each other or across the screen's edge: a label that
// would touch a canvas item that labels give way to, or a label already placed (those that keep on screen
// first, then nearest first), or that reaches past the edge, is left out for the frame; one that keeps
// on screen is slid in from the edges instead. `gaveWay` (optional) gets the labels left out so, whose
// point is on screen.
void PlaceLabels(const std::vector<WorldLabel>& labels, const CameraDesc& camera, FontAtlas& font,
                 const std::vector<CanvasItem>& canvas, std::vector<PlacedLabel>& out,
                 std::vector<LabelGaveWay>* gaveWay = nullptr);
// The box a canvas item is seen in: an icon's square, turned images' bounds, a text's letters (an empty
// box without a font).
PixelRect CanvasItemBox(const CanvasItem& item, FontAtlas* font);
// The box the letters of `text` take when laid out in `rect` (see FontAtlas::Layout), outline included.
PixelRect TextBox(FontAtlas& font, std::string_view text, PixelRect rect, float pixelSize, TextAlign align,
                  float outlineWidth);

class OverlayBuilder {
public:
    void Clear() { _quads.clear(); }
    // The labels PlaceLabels places, far first. `canvas` is what they make way for.
    void AddLabels(const std::vector<WorldLabel>& labels, const CameraDesc& camera, FontAtlas* font,
                   const std::vector<CanvasItem>& canvas);
    void AddCanvas(const std::vector<CanvasItem>& items, FontAtlas* font);

    const std::vector<OverlayQuad>& Quads() const { return _quads; }

private:
    void AddImage(const CanvasImage& image);
    void AddText(std::string_view text, PixelRect rect, float pixelSize, TextAlign align, glm::vec4 colour,
                 glm::vec4 outlineColour, float outlineWidth, FontAtlas* font);

    std::vector<OverlayQuad> _quads;
    std::vector<GlyphQuad> _glyphs;
    std::vector<PlacedLabel> _placed;
};

}  // namespace ff
