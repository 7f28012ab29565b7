#include "engine/ui/UiRect.h"

#include "engine/ui/Canvas.h"

namespace ff {

Vec2 UiRect::PivotScreenPosition() const {
    float f = Canvas::ScaleFactor();
    return {anchorX * static_cast<float>(Canvas::ScreenWidth()) + offsetX * f,
            anchorY * static_cast<float>(Canvas::ScreenHeight()) + offsetY * f};
}

UiRect::Placed UiRect::Current() const {
    return Placed{anchorX, anchorY, offsetX, offsetY, Canvas::ScreenWidth(), Canvas::ScreenHeight()};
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
