/*
 * Flattens world labels and canvas items into one list of quads whose order is the drawing order.
 * Labels are projected, sized and sorted by depth, then take the same text path as canvas text,
 * while an image becomes a single quad. Glyphs pass through a scratch list that is refilled for
 * each string. Quads pile up until Clear, so a frame starts with Clear, and whatever is added
 * later lies on top.
 */
#include "engine/render/OverlayBuilder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ff {
namespace {

// NaN and both infinities become 0; std::clamp alone would let NaN through to the shader.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

bool Finite(const PixelRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

}  // namespace

void OverlayBuilder::AddImage(const CanvasImage& image) {
    if (!Finite(image.rect) || image.rect.width <= 0.0f || image.rect.height <= 0.0f) return;
    float alpha = image.colour.a * Clamp01(image.alpha);
    if (alpha <= 0.0f) return;
    OverlayQuad quad{};
    quad.rect = {image.rect.x, image.rect.y, image.rect.width, image.rect.height};
    quad.colour = glm::vec4(glm::vec3(image.colour), alpha);
    // A broken fill, radius or rotation falls back to 0 rather than dropping the image; only a bad
    // rect or zero alpha does that.
    quad.params = {static_cast<float>(image.shape), Clamp01(image.fillAmount),
                   image.fillMethod == FillMethod::Radial ? 1.0f : 0.0f,
                   std::isfinite(image.cornerRadius) ? std::max(image.cornerRadius, 0.0f) : 0.0f};
    quad.extra = {std::isfinite(image.rotation) ? image.rotation : 0.0f, 0.0f, 0.0f, 0.0f};
    _quads.push_back(quad);
}

void OverlayBuilder::AddText(std::string_view text, PixelRect rect, float pixelSize, TextAlign align,
                             glm::vec4 colour, glm::vec4 outlineColour, float outlineWidth, FontAtlas* font) {
    if (!font || !font->Loaded() || text.empty() || !Finite(rect)) return;
    if (!std::isfinite(pixelSize) || pixelSize <= 0.0f) return;
    _glyphs.clear();
    font->Layout(text, pixelSize, align, rect, _glyphs);
    auto quadFor = [](const GlyphQuad& glyph) {
        OverlayQuad quad{};
        quad.rect = {glyph.screen.x, glyph.screen.y, glyph.screen.width, glyph.screen.height};
        quad.uv = glyph.atlas;
        // The third value is the inverse scale: a glyph drawn at half its atlas size has scale
        // 0.5, so one screen pixel spans 2 atlas pixels.
        quad.extra = {0.0f, 0.0f, 1.0f / glyph.scale, 0.0f};
        return quad;
    };
    // All outlines go under all fills, so an outline never covers the neighbouring letter.
    bool outlined = std::isfinite(outlineWidth) && outlineWidth > 0.0f && outlineColour.a > 0.0f;
    if (outlined) {
        for (const GlyphQuad& glyph : _glyphs) {
            // The width is converted from screen to atlas pixels: 3 pixels at scale 0.5 become 6,
            // before the cap.
            OverlayQuad quad = quadFor(glyph);
            // The distance field reaches kSpread atlas pixels out; stay just inside it.
            quad.extra.y = std::min(outlineWidth / glyph.scale, FontAtlas::kSpread - 1.0f);
            quad.params.x = kOverlayGlyphOutline;
            quad.outline = outlineColour;
            _quads.push_back(quad);
        }
    }
    // Tested only after the outlines, so text with a clear fill can still show its outline.
    if (colour.a <= 0.0f) return;
    for (const GlyphQuad& glyph : _glyphs) {
        OverlayQuad quad = quadFor(glyph);
        quad.params.x = kOverlayGlyphFill;
        quad.colour = colour;
        _quads.push_back(quad);
    }
}

void OverlayBuilder::AddLabels(const std::vector<WorldLabel>& labels, const CameraDesc& camera,
                               FontAtlas* font) {
    if (!font || !font->Loaded() || labels.empty()) return;
    struct Placed {
        std::size_t index;
        ScreenPoint point;
        float pixelSize;
    };
    std::vector<Placed> placed;
    placed.reserve(labels.size());
    // Pixels per world unit at clip w = 1. With projection[1][1] = 2 and a viewport 1920 high this
    // is 1920, so a label 1 unit tall at w = 10 gets 192 pixels.
    const float focal = camera.projection[1][1] * 0.5f * static_cast<float>(camera.viewport.y);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const WorldLabel& label = labels[i];
        auto point = WorldToScreen(camera, label.position);
        if (!point || !std::isfinite(point->pixel.x) || !std::isfinite(point->pixel.y)) continue;
        float size = label.pixelHeight;
        if (label.worldHeight > 0.0f) {
            // Clip w is the view depth for a perspective camera (labels shrink with distance) and 1
            // for an orthographic one.
            glm::vec4 clip = camera.projection * camera.view * glm::vec4(label.position, 1.0f);
            size = label.worldHeight * focal / clip.w;
        }
        // Drops labels too small to read, and sizes spoiled by a zero or negative w.
        if (!std::isfinite(size) || size <= 0.5f) continue;
        placed.push_back({i, *point, size});
    }
    // The stable sort keeps labels of equal depth in their input order, so they don't swap places
    // between frames.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.point.depth > b.point.depth; });
    for (const Placed& p : placed) {
        const WorldLabel& label = labels[p.index];
        AddText(label.text, {p.point.pixel.x, p.point.pixel.y, 0.0f, 0.0f}, p.pixelSize, TextAlign::Centre,
                label.colour, label.outlineColour, label.outlineWidth, font);
    }
}

void OverlayBuilder::AddCanvas(const std::vector<CanvasItem>& items, FontAtlas* font) {
    for (const CanvasItem& item : items) {
        if (const auto* image = std::get_if<CanvasImage>(&item)) {
            AddImage(*image);
        } else if (const auto* text = std::get_if<CanvasText>(&item)) {
            // One alpha scales fill and outline alike, so the two fade together.
            float alpha = Clamp01(text->alpha);
            glm::vec4 colour(glm::vec3(text->colour), text->colour.a * alpha);
            glm::vec4 outline(glm::vec3(text->outlineColour), text->outlineColour.a * alpha);
            AddText(text->text, text->rect, text->pixelSize, text->align, colour, outline, text->outlineWidth,
                    font);
        }
    }
}

}  // namespace ff
