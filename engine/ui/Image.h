// A flat shape drawn on a canvas: colour (its alpha is the image's alpha), one of the game's shapes,
// a partial fill for bars and timers, and whether it catches presses.
#pragma once

#include "engine/core/Component.h"

namespace ff {

// Same order as the renderer's shapes. Icons (Coin to Gear) fit the largest centred square.
enum class UiShape { Rectangle, RoundedRectangle, Circle, Coin, Diamond, Lock, Tick, Arrow, Gear };
// Horizontal fills from the left edge, Vertical from the bottom, Radial clockwise from twelve o'clock.
// None draws the whole shape whatever the fill amount.
enum class UiFillMethod { None, Horizontal, Vertical, Radial };

}  // namespace ff

FF_ENUM(ff::UiShape, {"Rectangle", 0}, {"RoundedRectangle", 1}, {"Circle", 2}, {"Coin", 3}, {"Diamond", 4},
        {"Lock", 5}, {"Tick", 6}, {"Arrow", 7}, {"Gear", 8})
FF_ENUM(ff::UiFillMethod, {"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial", 3})

namespace ff {

class Image : public Component {
    FF_COMPONENT(Image)
public:
    using Shape = UiShape;
    using FillMethod = UiFillMethod;

    Color color;
    Shape shape = Shape::Rectangle;
    float cornerRadius = 16.0f;  // reference units, RoundedRectangle only
    // Reference units; a UiRect on the same object overrides them.
    float width = 100.0f;
    float height = 100.0f;
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::None;
    bool raycastTarget = true;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("shape", shape);
        v("cornerRadius", cornerRadius);
        v("width", width);
        v("height", height);
        v("fillAmount", fillAmount);
        v("fillMethod", fillMethod);
        v("raycastTarget", raycastTarget);
    }
    static void Methods(MethodTable<Image>& m) {
        m("SetFill", &Image::SetFill);
        m("SetAlpha", &Image::SetAlpha);
    }

    // Both clamp to 0..1 (a NaN reads as 0), so eased tweens that overshoot stay in range.
    void SetFill(float amount);
    void SetAlpha(float alpha);
    float alpha() const { return color.a; }
    void SetSize(Vec2 size) { width = size.x, height = size.y; }
    Vec2 size() const { return {width, height}; }
};

// 0..1, with NaN as 0.
float Clamp01(float value);

}  // namespace ff
