// The frame's pass over the canvases: lay them out, then turn pointer presses and releases into button
// clicks. It runs once per frame in the Updates phase, at the place in the update order of the first
// active canvas, so button calls run inside that frame's Update step, in the frame whose input
// has the release. Pointer positions are window pixels; they are converted to the game screen's pixels
// (Canvas::WindowToScreen: high-density screens, the bars beside a portrait game in a landscape window).
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace ff {

class Image;

class UiSystem final : public EngineSystem {
public:
    static UiSystem& Get();

    // Does the frame's pass unless it already ran this frame.
    void RunFrame();
    // Scales the canvases and places UiRects whose values or the screen changed.
    void Layout();

    // The topmost raycast-target image at a screen pixel (ignoring press feedback), or null.
    Image* Raycast(Vec2 screenPx);
    // The button a press at this pixel would take: the nearest enabled Button on or above the topmost
    // image, or null when there is none or it is not clickable.
    Button* ButtonAt(Vec2 screenPx);
    // Whether the pointer is over a raycast target, so gameplay can leave taps on the HUD alone.
    bool PointerOverUi();
    Vec2 PointerScreenPosition() const;

    // The button the current press started on, and whether the pointer is over it now.
    Button* pressedButton() const { return _pressed.Get(); }
    bool pressedAndOver() const { return _pressed && _over; }

    void OnSceneChanged(Scene& scene) override;
    // Engine::Shutdown counts frames from zero again.
    void OnShutdown() override { _ranThisFrame = false; }

private:
    UiSystem() = default;
    void HandlePointer();

    Ref<Button> _pressed;
    bool _over = false;
    bool _ranThisFrame = false;
    uint64_t _lastFrame = 0;
};

}  // namespace ff
