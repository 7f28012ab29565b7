/*
 * Draws the pictures on the adverts and stands between the device's input and the game while a
 * full-screen advert is open. RouteAdInput remembers the button a press began on, clicks it if the
 * release is over the same one, and hands the game a blank state with just the window size and
 * pointer position. With no advert open the input passes through unchanged. The remembered press
 * is the state carried from frame to frame.
 */
#include "engine/adverts/AdScreens.h"

#include "engine/adverts/AdPanel.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ServiceUi.h"
#include "engine/ui/UiSystem.h"

namespace ff {

using namespace serviceui;

namespace adscreens {

void DrawPicture(GameObject& canvas, const AdCreative& creative, Vec2 anchor, Vec2 offset, float s) {
    // One drawing: its shapes overlap one another on purpose.
    GameObject& parent = *canvas.scene()->CreateGameObject("Picture", &canvas.transform());
    Role(parent, UiLayoutRole::Picture);
    // Coordinates are in the drawing's own units and only they are scaled, not the offset: at s =
    // 0.72 the point (110, 50) lies (79.2, 36) from the centre. Corner radii need the same factor
    // or small pictures would look too round.
    auto at = [&](float x, float y) { return offset + Vec2(x, y) * s; };
    auto size = [&](float w, float h) { return Vec2(w, h) * s; };
    if (creative.picture == AdPicture::Cannon) {
        Box(parent, "Barrel", anchor, at(110, 50), size(320, 110), Hex("#3b404c"), UiShape::RoundedRectangle,
            40 * s);
        Box(parent, "Muzzle", anchor, at(270, 50), size(50, 150), Hex("#2a2e37"), UiShape::RoundedRectangle,
            20 * s);
        Box(parent, "Body", anchor, at(-40, 0), size(250, 250), creative.accent, UiShape::Circle);
        Box(parent, "Wheel", anchor, at(-50, -120), size(190, 190), Hex("#8a5a32"), UiShape::Circle);
        Box(parent, "Hub", anchor, at(-50, -120), size(60, 60), Hex("#3b404c"), UiShape::Circle);
        return;
    }
    const Color wall = Hex("#efe6d2");
    const Color shade = Hex("#cbbf9f");
    Box(parent, "Island", anchor, at(0, -220), size(720, 150), Hex("#3f9b4a"), UiShape::RoundedRectangle,
        70 * s);
    Box(parent, "TowerL", anchor, at(-190, -20), size(120, 300), shade, UiShape::RoundedRectangle, 12 * s);
    Box(parent, "TowerR", anchor, at(190, -20), size(120, 300), shade, UiShape::RoundedRectangle, 12 * s);
    Box(parent, "Keep", anchor, at(0, 10), size(260, 400), wall, UiShape::RoundedRectangle, 14 * s);
    for (int i = 0; i < 3; ++i) {
        // The merlons stand at x = -80, 0 and 80. The keep's top edge is at 10 + 200 = 210, and a
        // 50 high block centred on 235 rests exactly on it.
        Box(parent, "Merlon", anchor, at(-80.0f + 80.0f * static_cast<float>(i), 235), size(50, 50), wall,
            UiShape::Rectangle);
    }
    Box(parent, "Gate", anchor, at(0, -120), size(100, 140), Hex("#5a3a22"), UiShape::RoundedRectangle,
        40 * s);
    Box(parent, "Pole", anchor, at(0, 320), size(10, 130), Hex("#5a3a22"));
    Box(parent, "Flag", anchor, at(45, 355), size(80, 54), creative.accent);
}

void KeepAcrossScenes(GameObject& root) {
    Engine::Get().DontDestroyOnLoad(root);
}

}  // namespace adscreens

namespace {

Ref<Button>& PressedAdButton() {
    static Ref<Button> pressed;
    return pressed;
}

// The advert's own button under the pointer; presses elsewhere on the advert hit nothing.
Button* AdButtonAt(AdPanel& panel, Vec2 screenPx) {
    Button* button = UiSystem::Get().ButtonAt(screenPx);
    if (!button) return nullptr;
    Canvas* canvas = Canvas::RootCanvasOf(button->gameObject());
    // A button of the game or of a banner has another root canvas and is turned down here.
    return canvas && &canvas->gameObject() == &panel.gameObject() ? button : nullptr;
}

}  // namespace

bool FullScreenAdOpen() {
    return OpenFullScreenAd() != nullptr;
}

InputState RouteAdInput(const InputState& device) {
    AdPanel* panel = OpenFullScreenAd();
    if (!panel) {
        // Forgets a press begun on an advert that has gone, so it cannot finish on the next one.
        PressedAdButton().Reset();
        return device;
    }
    Vec2 px = Canvas::WindowToScreen(device.PointerPosition(), {device.WindowWidth(), device.WindowHeight()});
    Ref<Button>& pressed = PressedAdButton();
    // The press is handled before the release, so a tap that begins and ends within one frame
    // still clicks.
    if (device.PointerDown()) pressed = AdButtonAt(*panel, px);
    if (device.PointerUp()) {
        Button* button = pressed.Get();
        // Cleared before the click, since the click may close this advert or open another.
        pressed.Reset();
        if (button && AdButtonAt(*panel, px) == button) button->Click();
    }
    // Returned even when the click has just closed the advert, so the game does not see that
    // release.
    InputState idle;
    idle.SetWindowSize(device.WindowWidth(), device.WindowHeight());
    idle.PointerMoved(device.PointerPosition().x, device.PointerPosition().y);
    idle.BeginFrame();
    return idle;
}

}  // namespace ff
