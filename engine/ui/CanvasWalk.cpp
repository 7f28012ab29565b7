/*
 * Flattens the canvas trees into a list of graphics, each with its screen rect and the state
 * inherited from the objects above it. GatherGraphics starts one depth-first Walk per root canvas
 * with fresh inherited state; Walk folds in each object's groups and press state, then measures
 * its images and texts with MeasureGraphic. Later entries lie on top of earlier ones, which
 * drawing and hit testing both rely on.
 */
#include "engine/ui/CanvasWalk.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace ff {
namespace {

Vec2 Rotate(Vec2 v, float radians) {
    float c = std::cos(radians);
    float s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// The inherited state is passed by value, so what an object changes reaches its own graphics and
// its descendants but not its siblings. An inactive object ends the walk for its whole subtree.
void Walk(GameObject& go, int sortOrder, UiInherited inherited, const Button* pressed,
          std::vector<UiGraphic>& out) {
    if (!go.activeInHierarchy()) return;
    for (CanvasGroup* g : go.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // Nested groups multiply: 0.5 inside 0.5 leaves 0.25. Blocking works differently: once a
        // group turns it off, nothing below can turn it on again.
        inherited.alpha *= Clamp01(g->alpha);
        if (!g->blocksRaycasts) inherited.blocksRaycasts = false;
    }
    if (pressed && !inherited.pressed && &pressed->gameObject() == &go) {
        inherited.pressed = true;
        // Everything below the button shrinks about this one point, so its parts keep their
        // arrangement instead of each shrinking about its own centre.
        inherited.pressOrigin = Vec2(go.transform().position());
    }
    for (const auto& c : go.components()) {
        if (!c->enabled()) continue;
        UiGraphic g;
        if (auto* image = dynamic_cast<Image*>(c.get())) {
            g.image = image;
            g.geometry = MeasureGraphic(go, image->size(), inherited);
        } else if (auto* text = dynamic_cast<Text*>(c.get())) {
            g.text = text;
            g.geometry = MeasureGraphic(go, text->size(), inherited);
        } else {
            continue;
        }
        g.object = &go;
        g.canvasSortOrder = sortOrder;
        g.inherited = inherited;
        out.push_back(g);
    }
    for (Transform* child : go.transform().children())
        Walk(child->gameObject(), sortOrder, inherited, pressed, out);
}

}  // namespace

bool UiGeometry::Contains(Vec2 screenPx) const {
    // Written as negated comparisons so that a NaN size is rejected as well. Without the test, an
    // empty rect would still contain its own centre.
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return false;
    // Turning the point back by the rect's rotation reduces the test to one against an unrotated
    // box.
    Vec2 local = Rotate(screenPx - centre, -rotation);
    return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f;
}

UiGeometry MeasureGraphic(const GameObject& object, Vec2 ownSize, const UiInherited& inherited) {
    Vec2 size = ownSize;
    Vec2 pivot(0.5f);
    if (auto* rect = object.GetComponent<UiRect>(); rect && rect->enabled()) {
        size = rect->size();
        pivot = rect->pivot();
    }
    const Transform& t = object.transform();
    Vec3 worldScale = t.lossyScale();
    // A mirrored object has a negative scale; sizes must stay positive for Contains to work.
    Vec2 scale(std::fabs(worldScale.x), std::fabs(worldScale.y));
    Vec3 xAxis = t.rotation() * Vec3(1.0f, 0.0f, 0.0f);

    UiGeometry g;
    g.rotation = std::atan2(xAxis.y, xAxis.x);
    g.size = glm::abs(size) * scale;
    // The object's position is the pivot; the rect turns about it.
    g.centre = Vec2(t.position()) + Rotate((Vec2(0.5f) - pivot) * g.size, g.rotation);
    g.scaleY = scale.y;
    g.scaleMin = std::min(scale.x, scale.y);
    if (inherited.pressed) {
        const float k = Button::PressedScale;
        // With the origin at x = 100 and the centre at x = 200, the pressed centre moves to 195.
        g.centre = inherited.pressOrigin + (g.centre - inherited.pressOrigin) * k;
        g.size *= k;
        g.scaleY *= k;
        g.scaleMin *= k;
    }
    return g;
}

void GatherGraphics(std::vector<UiGraphic>& out, const Button* pressed) {
    out.clear();
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        Walk(canvas->gameObject(), canvas->sortOrder, UiInherited{}, pressed, out);
    }
}

}  // namespace ff
