// What the renderer draws of the canvases: every visible image and text, flattened into drawing order
// (canvas sortOrder, then depth first through the hierarchy, an object before its children and its
// components in their order), measured in screen pixels.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ff {

// Pixels, origin bottom-left, before rotation.
struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    Vec2 centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

struct UiDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    Ref<GameObject> object;
    int canvasSortOrder = 0;
    ScreenRect rect;
    float rotation = 0.0f;  // radians, anticlockwise, about the rect's centre
    // Alpha is the graphic's own times every CanvasGroup alpha above it, clamped to 0..1.
    Color color;

    // Images.
    UiShape shape = UiShape::Rectangle;
    float cornerRadius = 0.0f;  // pixels
    // Clamped to 0..1; 1 when the fill method is None.
    float fillAmount = 1.0f;
    UiFillMethod fillMethod = UiFillMethod::None;

    // Texts.
    std::string text;
    float fontSize = 0.0f;  // pixels
    UiTextAlignment alignment = UiTextAlignment::Center;
    Color outlineColor;
    float outlineWidth = 0.0f;  // pixels
};

// Lays out the canvases first (see UiRect), so the list matches what input sees. Inactive objects and
// disabled graphics are left out; disabled or nested canvases draw nothing of their own.
std::vector<UiDrawItem> CollectCanvas();
// The same into a list the caller keeps from frame to frame.
void CollectCanvas(std::vector<UiDrawItem>& out);

}  // namespace ff
