// A screen-space canvas: the root of a tree of HUD objects whose world positions are screen pixels
// (origin bottom-left) while their local values are in reference units of a 1080 x 1920 portrait layout.
//
// Scale rule: factor = min(screenWidth / 1080, screenHeight / 1920), so the whole reference layout always
// fits on the screen whatever its aspect. The screen's spare length (height on tall phones, width on
// wide windows) is extra canvas: anchor HUD elements to edges with UiRect and they stay on screen.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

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

    // The drawable size in pixels; the platform layer sets it (1080 x 1920 headless). A non-positive size
    // is refused with an error line and the previous size stays.
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();
    static float ScaleFactor();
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
