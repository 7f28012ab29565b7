// Walks the canvases in drawing order and measures every graphic in screen pixels; drawing and hit
// testing share it so a press lands where the player sees the element.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace ff {

class Button;
class Image;
class Text;

// A graphic's rect in screen pixels: centre, full size, rotation (radians, anticlockwise), and the
// pixels per reference unit along y and the smaller of x and y (for font sizes and corner radii).
struct UiGeometry {
    Vec2 centre{0.0f};
    Vec2 size{0.0f};
    float rotation = 0.0f;
    float scaleY = 1.0f;
    float scaleMin = 1.0f;
    bool Contains(Vec2 screenPx) const;
};

// What the hierarchy above a graphic says about it.
struct UiInherited {
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    // Under the pressed button: drawn scaled about pressOrigin.
    bool pressed = false;
    Vec2 pressOrigin{0.0f};
};

struct UiGraphic {
    Image* image = nullptr;  // exactly one of image and text is set
    Text* text = nullptr;
    GameObject* object = nullptr;
    int canvasSortOrder = 0;
    UiGeometry geometry;
    UiInherited inherited;
};

// `pressed`: the button drawn at its pressed scale, or null (hit testing ignores press feedback).
void GatherGraphics(std::vector<UiGraphic>& out, const Button* pressed);

// The rect of a graphic of `ownSize` reference units on `object` (a UiRect there gives size and pivot).
UiGeometry MeasureGraphic(const GameObject& object, Vec2 ownSize, const UiInherited& inherited);

}  // namespace ff
