/*
 * Turns the graphics gathered by the shared canvas walk into self-contained draw items in screen
 * pixels. CollectCanvas runs the layout first so that positions are current, then gathers, naming
 * the pressed button only while the pointer is over it, and converts each graphic with FromImage
 * or FromText. The items keep the gathering order, which is back to front.
 */
#include "engine/ui/CanvasDraw.h"

#include <algorithm>

#include "engine/ui/CanvasWalk.h"
#include "engine/ui/UiSystem.h"

namespace ff {
namespace {

ScreenRect RectOf(const UiGeometry& g) {
    return ScreenRect{g.centre.x - g.size.x * 0.5f, g.centre.y - g.size.y * 0.5f, g.size.x, g.size.y};
}

Color Faded(Color c, float alpha) {
    // Clamped before the multiplication, since the colour field can be written directly: alpha 1.5
    // under a group alpha of 0.5 gives 0.5, not 0.75.
    c.a = Clamp01(c.a) * alpha;
    return c;
}

UiDrawItem FromImage(const UiGraphic& g) {
    const Image& image = *g.image;
    UiDrawItem item;
    item.kind = UiDrawItem::Kind::Image;
    item.rect = RectOf(g.geometry);
    item.color = Faded(image.color, g.inherited.alpha);
    item.shape = image.shape;
    if (image.shape == UiShape::RoundedRectangle) {
        // A radius past half the short side would fold the corners into each other.
        float limit = std::min(item.rect.width, item.rect.height) * 0.5f;
        // With radius 16, scaleMin 2 and a 200 x 50 pixel rect, the scaled radius 32 is cut to 25.
        item.cornerRadius = std::clamp(image.cornerRadius * g.geometry.scaleMin, 0.0f, limit);
    }
    item.fillMethod = image.fillMethod;
    item.fillAmount = image.fillMethod == UiFillMethod::None ? 1.0f : Clamp01(image.fillAmount);
    return item;
}

UiDrawItem FromText(const UiGraphic& g) {
    const Text& text = *g.text;
    UiDrawItem item;
    item.kind = UiDrawItem::Kind::Text;
    item.rect = RectOf(g.geometry);
    item.color = Faded(text.color, g.inherited.alpha);
    item.text = text.text;
    // scaleY already includes the pressed scale, so the letters shrink together with their box. A
    // negative size becomes 0.
    item.fontSize = std::max(0.0f, text.fontSize * g.geometry.scaleY);
    item.alignment = text.alignment;
    item.outlineColor = Faded(text.outlineColor, g.inherited.alpha);
    item.outlineWidth = std::max(0.0f, text.outlineWidth * g.geometry.scaleY);
    return item;
}

}  // namespace

void CollectCanvas(std::vector<UiDrawItem>& out) {
    // Clearing a vector keeps its capacity, so a list reused from frame to frame seldom needs to
    // allocate.
    out.clear();
    UiSystem& ui = UiSystem::Get();
    ui.Layout();
    std::vector<UiGraphic> graphics;
    GatherGraphics(graphics, ui.pressedAndOver() ? ui.pressedButton() : nullptr);
    out.reserve(graphics.size());
    for (const UiGraphic& g : graphics) {
        UiDrawItem item = g.image ? FromImage(g) : FromText(g);
        item.object = g.object;
        item.canvasSortOrder = g.canvasSortOrder;
        item.rotation = g.geometry.rotation;
        out.push_back(std::move(item));
    }
}

std::vector<UiDrawItem> CollectCanvas() {
    std::vector<UiDrawItem> out;
    CollectCanvas(out);
    return out;
}

}  // namespace ff
