// Places a canvas object relative to the edges of the screen's safe area: the pivot point of its rect
// sits at the anchor (fractions of the safe area) plus an offset in reference units. With it, a HUD bar anchored to the top
// stays at the top edge on any aspect ratio. The rect's size and pivot are also what the object's Image
// and Text are drawn into.
//
// The object is placed when the rect's values or the screen size change (and when it is enabled), not
// every frame, so tweens and code may move the transform in between.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/ScreenShape.h"

namespace ff {

class UiRect : public Component {
    FF_COMPONENT(UiRect)
public:
    float anchorX = 0.5f;
    float anchorY = 0.5f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float width = 100.0f;
    float height = 100.0f;
    // 0..1 within the rect: (0.5, 1) is the middle of the top edge.
    float pivotX = 0.5f;
    float pivotY = 0.5f;

    template <class V>
    void Fields(V& v) {
        v("anchorX", anchorX);
        v("anchorY", anchorY);
        v("offsetX", offsetX);
        v("offsetY", offsetY);
        v("width", width);
        v("height", height);
        v("pivotX", pivotX);
        v("pivotY", pivotY);
    }

    void SetAnchor(Vec2 a) { anchorX = a.x, anchorY = a.y; }
    void SetOffset(Vec2 o) { offsetX = o.x, offsetY = o.y; }
    void SetSize(Vec2 s) { width = s.x, height = s.y; }
    void SetPivot(Vec2 p) { pivotX = p.x, pivotY = p.y; }
    Vec2 size() const { return {width, height}; }
    Vec2 pivot() const { return {pivotX, pivotY}; }

    // Where the pivot belongs, in screen pixels.
    Vec2 PivotScreenPosition() const;
    // Places the object now, whether or not anything changed.
    void Apply();
    // Places the object if its values or the screen size changed since it was last placed.
    void ApplyIfChanged();

    void OnEnable() override;

private:
    struct Placed {
        float anchorX, anchorY, offsetX, offsetY;
        ScreenBox safeArea;
        friend bool operator==(const Placed&, const Placed&) = default;
    };
    Placed Current() const;
    Placed _placed{};
    bool _hasPlaced = false;
};

}  // namespace ff
