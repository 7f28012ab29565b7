/*
 * Keeps the list of live canvases and maps the reference layout onto the screen. Enabling a canvas
 * adds it to a shared list and disabling or destroying removes it; RootCanvasesInDrawOrder filters
 * and sorts that list for layout, drawing and hit testing. The screen size is shared by all
 * canvases, and a new size reaches a canvas's transform only when ApplyScale next runs on it. Each
 * Update asks UiSystem for the frame's pass, which ignores repeated requests within one frame.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"

namespace ff {
namespace {

int g_screenWidth = static_cast<int>(Canvas::ReferenceWidth);
int g_screenHeight = static_cast<int>(Canvas::ReferenceHeight);
uint64_t g_nextSerial = 0;

// Canvases that are active and enabled; a canvas leaves it when disabled and, at the latest, when freed.
std::vector<Canvas*>& Live() {
    // Built on first use, so it exists whenever the first canvas registers, whatever the order of
    // static initialisation.
    static std::vector<Canvas*> canvases;
    return canvases;
}

void Forget(Canvas* canvas) {
    auto& live = Live();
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

void Canvas::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Canvas: the screen size must be positive, got " + std::to_string(width) + " x " +
                   std::to_string(height) + "; keeping " + std::to_string(g_screenWidth) + " x " +
                   std::to_string(g_screenHeight));
        return;
    }
    g_screenWidth = width;
    g_screenHeight = height;
}

int Canvas::ScreenWidth() {
    return g_screenWidth;
}
int Canvas::ScreenHeight() {
    return g_screenHeight;
}

float Canvas::ScaleFactor() {
    // A 1080 x 2400 screen gives min(1, 1.25) = 1 and a canvas of 1080 x 2400 units; a 540 x 960
    // screen gives 0.5 and a canvas of exactly 1080 x 1920.
    return std::min(static_cast<float>(g_screenWidth) / ReferenceWidth,
                    static_cast<float>(g_screenHeight) / ReferenceHeight);
}

Vec2 Canvas::CanvasSize() {
    return Vec2(static_cast<float>(g_screenWidth), static_cast<float>(g_screenHeight)) / ScaleFactor();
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
    // Dividing by the parent's world scale makes the product come out at the factor: with factor
    // 0.5 under a parent scaled by 2, the local scale is 0.25.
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
        if (c->isActiveAndEnabled() && !c->gameObject().isTemplate() && c->IsRootCanvas()) out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        // The live list is in order of enabling, which changes when a canvas is switched off and
        // on, and std::sort does not keep equal elements in place. The serial makes ties come out
        // the same every frame.
        return a->_serial < b->_serial;
    });
    return out;
}

Canvas* Canvas::RootCanvasOf(GameObject& object) {
    Canvas* found = nullptr;
    for (Transform* t = &object.transform(); t; t = t->parent()) {
        // No early exit: the walk goes upwards, so the last match is the outermost canvas.
        if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    }
    return found;
}

void Canvas::OnEnable() {
    auto& live = Live();
    // A canvas listed twice would be laid out and drawn twice.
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
