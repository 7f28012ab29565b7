#include "engine/ui/UiSystem.h"

#include "engine/input/GlobalInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace ff {
namespace {

void LayoutTree(GameObject& go) {
    if (!go.activeInHierarchy()) return;
    for (UiRect* rect : go.GetComponents<UiRect>()) {
        if (rect->enabled()) rect->ApplyIfChanged();
    }
    // Children come after their parent, so a child placed in this pass gets its screen position
    // once the parent has finished moving.
    for (Transform* child : go.transform().children()) LayoutTree(child->gameObject());
}

}  // namespace

UiSystem& UiSystem::Get() {
    static UiSystem system;
    return system;
}

void UiSystem::RunFrame() {
    // The frame count alone is not enough: Engine::Shutdown starts counting again from zero.
    uint64_t frame = Time::frameCount();
    if (_ranThisFrame && frame == _lastFrame) return;
    _ranThisFrame = true;
    _lastFrame = frame;
    Layout();
    HandlePointer();
}

void UiSystem::Layout() {
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        // Needed even when no UiRect changed: unchanged rects skip their own Apply, and objects
        // without a UiRect depend on the canvas scale alone.
        canvas->ApplyScale();
        LayoutTree(canvas->gameObject());
    }
}

Image* UiSystem::Raycast(Vec2 screenPx) {
    std::vector<UiGraphic> graphics;
    // Measured without the pressed scale. Otherwise a press near a button's edge would fall
    // outside as the button shrinks, and the feedback would flicker.
    GatherGraphics(graphics, nullptr);
    // Backwards through the drawing order, so the first hit is the topmost. Texts never catch a
    // press, and an image that is not a raycast target lets it through.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        if (it->image && it->image->raycastTarget && it->inherited.blocksRaycasts &&
            it->geometry.Contains(screenPx)) {
            return it->image;
        }
    }
    return nullptr;
}

Button* UiSystem::ButtonAt(Vec2 screenPx) {
    Image* image = Raycast(screenPx);
    if (!image) return nullptr;
    Canvas* canvas = Canvas::RootCanvasOf(image->gameObject());
    for (Transform* t = &image->transform(); t; t = t->parent()) {
        for (Button* b : t->gameObject().GetComponents<Button>()) {
            // The nearest enabled button decides. If it is locked, the press is swallowed and does
            // not pass to a button further up; a disabled button is passed over.
            if (b->enabled()) return b->IsClickable() ? b : nullptr;
        }
        // Tested after the buttons, so one on the canvas object itself still counts but none above
        // it does.
        if (canvas && t == &canvas->transform()) break;
    }
    return nullptr;
}

bool UiSystem::PointerOverUi() {
    return Raycast(PointerScreenPosition()) != nullptr;
}

Vec2 UiSystem::PointerScreenPosition() const {
    const InputState& input = GlobalInput();
    return Canvas::WindowToScreen(input.PointerPosition(), {input.WindowWidth(), input.WindowHeight()});
}

void UiSystem::HandlePointer() {
    const InputState& input = GlobalInput();
    const Vec2 p = PointerScreenPosition();
    const bool down = input.PointerDown();
    const bool up = input.PointerUp();
    const bool held = input.PointerHeld();
    // Down, up and still held: the pointer was released and pressed again within this frame.
    const bool releasedFirst = down && up && held;

    // A button switched off, made non-interactable or destroyed while held loses the press.
    if (_pressed && !_pressed->IsClickable()) _pressed.Reset();
    // A release this loop never saw (the pass did not run that frame) ends the press without a click.
    if (_pressed && !held && !up) _pressed.Reset();

    auto release = [&] {
        Button* button = _pressed.Get();
        // Cleared before Click, whose calls may change the scene or destroy the button, so they
        // already find no press in progress. Sliding off the button before letting go makes
        // ButtonAt differ, and nothing is clicked.
        _pressed.Reset();
        _over = false;
        if (button && ButtonAt(p) == button) button->Click();
    };

    // The old press has to finish before the new one overwrites it. A quick tap, down and up but
    // no longer held, takes the other path: it is pressed first and released just below, so it
    // still clicks within one frame.
    if (releasedFirst) release();
    if (down) _pressed = ButtonAt(p);
    if (up && !releasedFirst) {
        release();
        return;
    }
    // Recomputed each frame, so sliding off and back on restores the feedback. Without the first
    // test, no press over no button would compare null with null and count as over.
    _over = _pressed && ButtonAt(p) == _pressed.Get();
}

void UiSystem::OnSceneChanged(Scene& scene) {
    (void)scene;
    // The system outlives scenes, so a press begun in one must not carry over into the next.
    _pressed.Reset();
    _over = false;
}

}  // namespace ff
