/*
 * Flattens a frame's 2D content into one list of OverlayQuad in which list order is paint order.
 * AddCanvas appends images and texts in item order; AddLabels first has PlaceLabels project, size
 * and thin out the world labels, then sends those left through the same AddText. TextBox and
 * CanvasItemBox supply the boxes that the overlap tests compare. Quads pile up until Clear, so a
 * frame starts with Clear, and whatever is added later lies on top.
 */
#include "engine/render/OverlayBuilder.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace ff {
namespace {

// NaN and both infinities become 0, since std::clamp alone would let NaN through; positive
// infinity therefore gives 0, not 1.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

bool Finite(const PixelRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

}  // namespace

void OverlayBuilder::AddImage(const CanvasImage& image) {
    if (!Finite(image.rect) || image.rect.width <= 0.0f || image.rect.height <= 0.0f) return;
    // Only the item's own alpha is clamped, so colour.a 0.5 with alpha 2 stays 0.5.
    float alpha = image.colour.a * Clamp01(image.alpha);
    if (alpha <= 0.0f) return;
    OverlayQuad quad{};
    quad.rect = {image.rect.x, image.rect.y, image.rect.width, image.rect.height};
    quad.colour = glm::vec4(glm::vec3(image.colour), alpha);
    // The first slot holds the shape's number, the same slot in which AddText puts the glyph
    // kinds, so one shader can tell images from letters.
    quad.params = {static_cast<float>(image.shape), Clamp01(image.fillAmount),
                   image.fillMethod == FillMethod::Radial ? 1.0f : 0.0f,
                   std::isfinite(image.cornerRadius) ? std::max(image.cornerRadius, 0.0f) : 0.0f};
    quad.extra = {std::isfinite(image.rotation) ? image.rotation : 0.0f, 0.0f, 0.0f, 0.0f};
    _quads.push_back(quad);
}

// Lays the text out once and turns each glyph into one quad for the outline, one for the fill, or
// both. A missing font, empty text or unusable size adds nothing.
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
        // glyph.scale is screen pixels per atlas pixel, so its inverse goes to the shader: a scale
        // of 0.5 gives 2 atlas pixels per screen pixel.
        quad.extra = {0.0f, 0.0f, 1.0f / glyph.scale, 0.0f};
        return quad;
    };
    // All outlines go under all fills, so an outline never covers the neighbouring letter.
    bool outlined = std::isfinite(outlineWidth) && outlineWidth > 0.0f && outlineColour.a > 0.0f;
    if (outlined) {
        // The width is turned from screen into atlas pixels: 3 pixels at scale 0.5 ask for 6,
        // before the cap.
        for (const GlyphQuad& glyph : _glyphs) {
            OverlayQuad quad = quadFor(glyph);
            // The distance field reaches kSpread atlas pixels out; stay just inside it.
            quad.extra.y = std::min(outlineWidth / glyph.scale, FontAtlas::kSpread - 1.0f);
            quad.params.x = kOverlayGlyphOutline;
            quad.outline = outlineColour;
            _quads.push_back(quad);
        }
    }
    // Checked only after the outlines are in, so text with a fully transparent fill still shows
    // its outline.
    if (colour.a <= 0.0f) return;
    for (const GlyphQuad& glyph : _glyphs) {
        OverlayQuad quad = quadFor(glyph);
        quad.params.x = kOverlayGlyphFill;
        quad.colour = colour;
        _quads.push_back(quad);
    }
}

// Vertical placement is centred whatever the alignment. With an empty rect and Centre the box sits
// around the point: at x 100, text 40 wide starts at 80, and an outline of 2 widens the box to
// 78..122.
PixelRect TextBox(FontAtlas& font, std::string_view text, PixelRect rect, float pixelSize, TextAlign align,
                  float outlineWidth) {
    const glm::vec2 size = font.Measure(text, pixelSize);
    float x = rect.x;
    if (align == TextAlign::Centre) x += (rect.width - size.x) * 0.5f;
    if (align == TextAlign::Right) x += rect.width - size.x;
    const float y = rect.y + (rect.height - size.y) * 0.5f;
    const float pad = std::isfinite(outlineWidth) ? std::max(outlineWidth, 0.0f) : 0.0f;
    return {x - pad, y - pad, size.x + 2.0f * pad, size.y + 2.0f * pad};
}

namespace {

// The comparison is strict, so boxes that merely share an edge do not touch, and a box without
// width or height touches nothing.
bool Touch(const PixelRect& a, const PixelRect& b) {
    return std::min(a.x + a.width, b.x + b.width) > std::max(a.x, b.x) &&
           std::min(a.y + a.height, b.y + b.height) > std::max(a.y, b.y);
}

bool IconShape(ImageShape shape) {
    return shape != ImageShape::Rectangle && shape != ImageShape::RoundedRectangle && shape != ImageShape::Circle;
}

}  // namespace

PixelRect CanvasItemBox(const CanvasItem& item, FontAtlas* font) {
    if (const auto* text = std::get_if<CanvasText>(&item)) {
        // An empty box never passes Touch, so text that cannot be drawn does not push labels away.
        if (!font || !font->Loaded()) return {text->rect.x, text->rect.y, 0.0f, 0.0f};
        const float outline = text->outlineColour.a > 0.0f ? text->outlineWidth : 0.0f;
        return TextBox(*font, text->text, text->rect, text->pixelSize, text->align, outline);
    }
    const CanvasImage& image = std::get<CanvasImage>(item);
    PixelRect r = image.rect;
    if (IconShape(image.shape)) {
        // Icons take the largest centred square: a 100 by 40 rect gives side 40, moved 30 pixels
        // right.
        const float side = std::min(r.width, r.height);
        r = {r.x + (r.width - side) * 0.5f, r.y + (r.height - side) * 0.5f, side, side};
    }
    if (std::isfinite(image.rotation) && std::fabs(image.rotation) > 1e-4f) {
        const float c = std::fabs(std::cos(image.rotation));
        const float s = std::fabs(std::sin(image.rotation));
        // Upright bounds of the turned box, kept on the same centre. A quarter turn makes 100 by
        // 40 into 40 by 100, with x moved by 30 and y by -30.
        const float w = r.width * c + r.height * s;
        const float h = r.width * s + r.height * c;
        r = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
    }
    return r;
}

// Works in two steps: first each label gets a box and size on its own, then the boxes claim room
// one by one in order of priority. A label once placed is not moved or dropped for a later one.
void PlaceLabels(const std::vector<WorldLabel>& labels, const CameraDesc& camera, FontAtlas& font,
                 const std::vector<CanvasItem>& canvas, std::vector<PlacedLabel>& out,
                 std::vector<LabelGaveWay>* gaveWay) {
    out.clear();
    if (gaveWay) gaveWay->clear();
    if (!font.Loaded()) return;
    // Pixels per world unit at clip w 1. With projection[1][1] of 2 and a viewport 1000 high this
    // is 1000, so a label 0.5 units high at w 10 is 50 pixels tall.
    const float focal = camera.projection[1][1] * 0.5f * static_cast<float>(camera.viewport.y);
    const glm::vec2 screen(camera.viewport);
    std::vector<PlacedLabel> candidates;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const WorldLabel& label = labels[i];
        if (label.text.empty()) continue;
        auto point = WorldToScreen(camera, label.position);
        if (!point || !std::isfinite(point->pixel.x) || !std::isfinite(point->pixel.y)) continue;
        float size = label.pixelHeight;
        // A positive worldHeight takes precedence over pixelHeight.
        if (label.worldHeight > 0.0f) {
            // Clip w is the view depth for a perspective camera (labels shrink with distance) and 1
            // for an orthographic one.
            glm::vec4 clip = camera.projection * camera.view * glm::vec4(label.position, 1.0f);
            size = label.worldHeight * focal / clip.w;
        }
        // Also drops the infinite, NaN or negative sizes that a zero or negative clip w produces.
        if (!std::isfinite(size) || size <= 0.5f) continue;
        PixelRect box = TextBox(font, label.text, {point->pixel.x, point->pixel.y, 0.0f, 0.0f}, size,
                                TextAlign::Centre, label.outlineWidth);
        const bool pointOnScreen = point->pixel.x >= 0.0f && point->pixel.x <= screen.x && point->pixel.y >= 0.0f &&
                                   point->pixel.y <= screen.y;
        if (label.keepOnScreen) {
            // Slid in by whole pixels, so the letters stay sharp and the box stays inside; a label wider
            // than the screen keeps its left.
            auto slide = [](float at, float length, float room) {
                // The shift is rounded away from zero: a box at -3.4 moves by 4 to 0.6, and one 50
                // wide at 770.3 on an 800 screen moves by -21 to 749.3. A box already inside moves
                // by 0.
                const float by = std::max(0.0f, std::min(at, room - length)) - at;
                return by < 0.0f ? std::floor(by) : std::ceil(by);
            };
            box.x += slide(box.x, box.width, screen.x);
            box.y += slide(box.y, box.height, screen.y);
        } else if (box.x < 0.0f || box.y < 0.0f || box.x + box.width > screen.x || box.y + box.height > screen.y) {
            if (gaveWay && pointOnScreen) gaveWay->push_back({i, false, static_cast<std::size_t>(-1), box});
            continue;
        }
        candidates.push_back({i, box, size, point->depth});
    }

    std::vector<PixelRect> hud;
    std::vector<std::size_t> hudIndex;
    for (std::size_t k = 0; k < canvas.size(); ++k) {
        const bool givesWay = std::visit([](const auto& item) { return item.labelsGiveWay; }, canvas[k]);
        if (!givesWay) continue;
        // hud and hudIndex grow together, so a blocking box can be traced back to its place in the
        // canvas.
        hud.push_back(CanvasItemBox(canvas[k], &font));
        hudIndex.push_back(k);
    }
    // Who gets the room first: the labels that keep on screen (prompts), then the nearest.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const PlacedLabel& a, const PlacedLabel& b) {
        const bool ka = labels[a.index].keepOnScreen;
        const bool kb = labels[b.index].keepOnScreen;
        if (ka != kb) return ka;
        // Equal depths keep the order of the input because the sort is stable, so such labels do
        // not swap places between frames with the same input.
        return a.depth < b.depth;
    });
    for (const PlacedLabel& c : candidates) {
        std::optional<LabelGaveWay> blocked;
        // The canvas is tested before the placed labels, so a label in the way of both is reported
        // against the canvas item. Labels that keep on screen can lose their place here too.
        for (std::size_t h = 0; h < hud.size() && !blocked; ++h) {
            if (Touch(c.box, hud[h])) blocked = LabelGaveWay{c.index, true, hudIndex[h], c.box};
        }
        for (std::size_t p = 0; p < out.size() && !blocked; ++p) {
            if (Touch(c.box, out[p].box)) blocked = LabelGaveWay{c.index, false, out[p].index, c.box};
        }
        if (!blocked) {
            out.push_back(c);
        } else if (gaveWay) {
            gaveWay->push_back(*blocked);
        }
    }
    // Room was handed out near first but drawing goes far first, so the order is turned round only
    // once all places are settled.
    std::stable_sort(out.begin(), out.end(), [](const PlacedLabel& a, const PlacedLabel& b) { return a.depth > b.depth; });
}

void OverlayBuilder::AddLabels(const std::vector<WorldLabel>& labels, const CameraDesc& camera,
                               FontAtlas* font, const std::vector<CanvasItem>& canvas) {
    if (!font || !font->Loaded() || labels.empty()) return;
    PlaceLabels(labels, camera, *font, canvas, _placed);
    // The size comes from the placed label, since for a label with a worldHeight it depends on
    // this frame's camera.
    for (const PlacedLabel& p : _placed) {
        const WorldLabel& label = labels[p.index];
        // Laid out around the centre of its box: the point itself, unless the label was slid in.
        const float pad = std::max(label.outlineWidth, 0.0f);
        PixelRect inner{p.box.x + pad, p.box.y + pad, p.box.width - 2.0f * pad, p.box.height - 2.0f * pad};
        AddText(label.text, inner, p.pixelSize, TextAlign::Centre, label.colour, label.outlineColour,
                label.outlineWidth, font);
    }
}

void OverlayBuilder::AddCanvas(const std::vector<CanvasItem>& items, FontAtlas* font) {
    for (const CanvasItem& item : items) {
        if (const auto* image = std::get_if<CanvasImage>(&item)) {
            AddImage(*image);
        } else if (const auto* text = std::get_if<CanvasText>(&item)) {
            // One alpha fades fill and outline together: a fill of 0.8 at alpha 0.5 is drawn at
            // 0.4. Without a font the images are still added and AddText drops the texts.
            float alpha = Clamp01(text->alpha);
            glm::vec4 colour(glm::vec3(text->colour), text->colour.a * alpha);
            glm::vec4 outline(glm::vec3(text->outlineColour), text->outlineColour.a * alpha);
            AddText(text->text, text->rect, text->pixelSize, text->align, colour, outline, text->outlineWidth,
                    font);
        }
    }
}

}  // namespace ff
