// A screen-space canvas: the root of a tree of HUD objects whose world positions are screen pixels
// (origin bottom-left) while their local values are in reference units of a 1080 x 1920 portrait layout.
//
// Scale rule: factor = min(safeWidth / 1080, safeHeight / 1920), so the whole reference layout always
// fits in the screen's safe area whatever its aspect. The spare length (height on tall phones, width on
// wider screens) is extra canvas: anchor HUD elements to the safe area's edges with UiRect and they
// stay on screen. The screen is the game's own (see ScreenShape): a landscape window shows the portrait
// game centred, and window pixels are mapped onto it for input.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/ScreenShape.h"

namespace ff {

class Canvas : public Component {
    FF_COMPONENT(Canvas)
public:
    static constexpr float ReferenceWidth = 1080.0f;
    static constexpr float ReferenceHeight = 1920.0f;

    Canvas();
    ~Canvas() override;

    // Canvases are drawn in ascending sortOrder (ties: creation order); the last drawn is on top for
    // input too.
    int sortOrder = 0;
    template <class V>
    void Fields(V& v) {
        v("sortOrder", sortOrder);
    }

    // The device the platform layer reports: the drawable's pixels (the game's screen and safe area follow
    // from ShapeScreen) and the insets of its notches and system bars. Non-positive sizes are refused with
    // an error line and the previous screen stays.
    static void SetDrawable(glm::ivec2 drawable);
    static void SetSafeInsets(SafeInsets insets);
    static SafeInsets SafeInsetsReported();
    // The game's screen as a whole drawable of this size (tests and tools; no portrait shaping).
    static void SetScreenSize(int width, int height);
    static const ScreenShape& Screen();
    // The game's screen, in pixels.
    static int ScreenWidth();
    static int ScreenHeight();
    // The safe area inside the game's screen, in the screen's pixels.
    static ScreenBox SafeArea();
    static float ScaleFactor();
    // A pointer in window pixels (origin bottom-left) on a window of `window` size, to the game screen's
    // pixels, and back. The window and the drawable differ on high-density screens.
    static Vec2 WindowToScreen(Vec2 windowPx, glm::ivec2 window);
    static Vec2 ScreenToWindow(Vec2 screenPx, glm::ivec2 window);
    // The whole screen measured in reference units (at least 1080 x 1920).
    static Vec2 CanvasSize();
    // Screen pixels <-> reference units, both from the bottom-left corner.
    static Vec2 ScreenToCanvas(Vec2 px);
    static Vec2 CanvasToScreen(Vec2 units);

    // Puts this canvas's object at the screen origin, unrotated, at world scale = ScaleFactor(). Runs every
    // frame; callable earlier by objects that need their pixel positions right away.
    void ApplyScale();
    // A canvas under another canvas is only part of the outer one: it is not drawn or scaled on its own.
    bool IsRootCanvas() const;
    uint64_t serial() const { return _serial; }

    // Root canvases that are active and enabled, in drawing order.
    static std::vector<Canvas*> RootCanvasesInDrawOrder();
    // The outermost canvas above (or on) `object`, or null.
    static Canvas* RootCanvasOf(GameObject& object);

    void OnEnable() override;
    void OnDisable() override;
    // The frame's UI pass (layout, presses, clicks) runs from the first canvas updated each frame.
    void Update() override;

private:
    uint64_t _serial;
};

}  // namespace ff
