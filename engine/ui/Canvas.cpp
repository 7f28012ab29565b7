/*
 * Keeps one game screen shared by every canvas and scales root canvases to fit it. Device reports
 * replace that screen, and the size, scale and pointer conversions read it on each call, so they
 * follow a change at once, while a canvas's transform follows only at its next ApplyScale.
 * Canvases add themselves to a shared list when enabled, and the draw order is built from that
 * list on request.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"

namespace ff {
namespace {

ScreenShape g_screen = WholeScreen({static_cast<int>(Canvas::ReferenceWidth), static_cast<int>(Canvas::ReferenceHeight)});
SafeInsets g_insets;
uint64_t g_nextSerial = 0;

// Canvases that are active and enabled; a canvas leaves it when disabled and, at the latest, when freed.
std::vector<Canvas*>& Live() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

void Forget(Canvas* canvas) {
    auto& live = Live();
    // Does nothing if the canvas is not listed, so the destructor can call it again after
    // OnDisable.
    live.erase(std::remove(live.begin(), live.end(), canvas), live.end());
}

// A parent scaled to zero would make the canvas scale infinite; keep it finite instead.
float SafeDivide(float value, float by) {
    return std::fabs(by) < 1e-6f ? value : value / by;
}

}  // namespace

Canvas::Canvas() : _serial(++g_nextSerial) {}

Canvas::~Canvas() {
    Forget(this);
}

namespace {

bool Refused(int width, int height) {
    // A zero size would make the scale factor zero, and CanvasSize and ScreenToCanvas divide by
    // it.
    if (width > 0 && height > 0) return false;
    Log::Error("Canvas: the screen size must be positive, got " + std::to_string(width) + " x " +
               std::to_string(height) + "; keeping " + std::to_string(g_screen.game.width) + " x " +
               std::to_string(g_screen.game.height));
    return true;
}

}  // namespace

void Canvas::SetDrawable(glm::ivec2 drawable) {
    if (Refused(drawable.x, drawable.y)) return;
    g_screen = ShapeScreen(drawable, g_insets);
}

void Canvas::SetSafeInsets(SafeInsets insets) {
    g_insets = insets;
    // Reshapes from the stored drawable, as SetDrawable does with the stored insets, so the two
    // may arrive in either order.
    g_screen = ShapeScreen(g_screen.drawable, g_insets);
}

SafeInsets Canvas::SafeInsetsReported() {
    return g_insets;
}

void Canvas::SetScreenSize(int width, int height) {
    if (Refused(width, height)) return;
    g_screen = WholeScreen({width, height});
}

const ScreenShape& Canvas::Screen() {
    return g_screen;
}

int Canvas::ScreenWidth() {
    return g_screen.game.width;
}
int Canvas::ScreenHeight() {
    return g_screen.game.height;
}

ScreenBox Canvas::SafeArea() {
    return g_screen.safe;
}

float Canvas::ScaleFactor() {
    // The tighter axis wins: a safe area of 1080 x 2400 gives min(1, 1.25) = 1, leaving 480 spare
    // units of height.
    return std::min(static_cast<float>(g_screen.safe.width) / ReferenceWidth,
                    static_cast<float>(g_screen.safe.height) / ReferenceHeight);
}

Vec2 Canvas::CanvasSize() {
    return Vec2(static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight())) / ScaleFactor();
}

Vec2 Canvas::WindowToScreen(Vec2 windowPx, glm::ivec2 window) {
    Vec2 toDrawable(static_cast<float>(g_screen.drawable.x) / static_cast<float>(std::max(window.x, 1)),
                    static_cast<float>(g_screen.drawable.y) / static_cast<float>(std::max(window.y, 1)));
    // The game's offset is in drawable pixels, so it comes off after scaling. With a drawable 2000
    // wide, a window 1000 wide and game.x = 400, window x 300 becomes 600 - 400 = 200.
    return windowPx * toDrawable - Vec2(static_cast<float>(g_screen.game.x), static_cast<float>(g_screen.game.y));
}

Vec2 Canvas::ScreenToWindow(Vec2 screenPx, glm::ivec2 window) {
    Vec2 toWindow(static_cast<float>(window.x) / static_cast<float>(g_screen.drawable.x),
                  static_cast<float>(window.y) / static_cast<float>(g_screen.drawable.y));
    // Undoes WindowToScreen in reverse order: (200 + 400) * 0.5 = 300 for the same sizes.
    return (screenPx + Vec2(static_cast<float>(g_screen.game.x), static_cast<float>(g_screen.game.y))) * toWindow;
}

Vec2 Canvas::ScreenToCanvas(Vec2 px) {
    return px / ScaleFactor();
}
Vec2 Canvas::CanvasToScreen(Vec2 units) {
    return units * ScaleFactor();
}

void Canvas::ApplyScale() {
    if (!IsRootCanvas()) return;
    Transform& t = transform();
    float f = ScaleFactor();
    Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3(1.0f);
    // Divides out the parent's scale so that the world scale comes to f: under a parent at 0.5, f
    // = 1 needs a local scale of 2.
    Vec3 scale(SafeDivide(f, parentScale.x), SafeDivide(f, parentScale.y), SafeDivide(f, parentScale.z));
    // Only real changes touch the transform, so its version stays still on quiet frames.
    if (t.rotation() != QuatIdentity()) t.SetRotation(QuatIdentity());
    if (t.position() != Vec3(0.0f)) t.SetPosition(Vec3(0.0f));
    if (t.localScale() != scale) t.SetLocalScale(scale);
}

bool Canvas::IsRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (t->gameObject().GetComponent<Canvas>()) return false;
    }
    return true;
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    std::vector<Canvas*> out;
    for (Canvas* c : Live()) {
        // The list also holds nested canvases, which are dropped here because their root covers
        // them.
        if (c->isActiveAndEnabled() && !c->gameObject().isTemplate() && c->IsRootCanvas()) out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        // std::sort does not keep equal elements in order, so the serial settles ties.
        return a->_serial < b->_serial;
    });
    return out;
}

Canvas* Canvas::RootCanvasOf(GameObject& object) {
    Canvas* found = nullptr;
    for (Transform* t = &object.transform(); t; t = t->parent()) {
        // Keeps overwriting on the way up, so the outermost canvas is the one left.
        if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    }
    return found;
}

void Canvas::OnEnable() {
    auto& live = Live();
    // A second entry would put the canvas in the draw order twice.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    ApplyScale();
}

void Canvas::OnDisable() {
    Forget(this);
}

void Canvas::Update() {
    UiSystem::Get().RunFrame();
}

}  // namespace ff
