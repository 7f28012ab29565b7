#include "engine/ui/UiRect.h"

#include "engine/ui/Canvas.h"

namespace ff {

Vec2 UiRect::PivotScreenPosition() const {
    float f = Canvas::ScaleFactor();
    ScreenBox safe = Canvas::SafeArea();
    return {static_cast<float>(safe.x) + anchorX * static_cast<float>(safe.width) + offsetX * f,
            static_cast<float>(safe.y) + anchorY * static_cast<float>(safe.height) + offsetY * f};
}

UiRect::Placed UiRect::Current() const {
    return Placed{anchorX, anchorY, offsetX, offsetY, Canvas::SafeArea()};
}

void UiRect::Apply() {
    Canvas* canvas = Canvas::RootCanvasOf(gameObject());
    if (!canvas) return;  // screen positions mean nothing off a canvas
    // The local position written below depends on the canvas scale, so that must be current first.
    canvas->ApplyScale();
    Vec2 p = PivotScreenPosition();
    Transform& t = transform();
    t.SetPosition(Vec3(p.x, p.y, t.position().z));
    _placed = Current();
    _hasPlaced = true;
}

void UiRect::ApplyIfChanged() {
    if (!_hasPlaced || !(Current() == _placed)) Apply();
}

void UiRect::OnEnable() {
    Apply();
}

}  // namespace ff
