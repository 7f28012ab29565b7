// The game's own screen inside the device's drawable: portrait at every shape, the HUD inside the safe
// area, and window pixels mapped onto the game's screen for presses.
#include "UiTestSupport.h"
#include "engine/ui/ScreenShape.h"

namespace ff::test {
namespace {

TEST(ScreenShape, PortraitIsTheGameAndWiderOrTallerDrawablesFrameIt) {
    struct Case {
        const char* what;
        glm::ivec2 drawable;
        SafeInsets insets;
        ScreenBox game, safe;
    };
    const Case cases[] = {
        {"the reference phone", {1080, 1920}, {}, {0, 0, 1080, 1920}, {0, 0, 1080, 1920}},
        {"4:3 is the widest game", {768, 1024}, {}, {0, 0, 768, 1024}, {0, 0, 768, 1024}},
        {"9:21 is the narrowest", {450, 1050}, {}, {0, 0, 450, 1050}, {0, 0, 450, 1050}},
        {"a landscape window frames a 3:4 game", {1280, 720}, {}, {370, 0, 540, 720}, {0, 0, 540, 720}},
        {"a square window too", {1000, 1000}, {}, {125, 0, 750, 1000}, {0, 0, 750, 1000}},
        {"taller than 9:21 stands between bars above and below", {400, 1200}, {}, {0, 133, 400, 933},
         {0, 0, 400, 933}},
        {"a notch and a home bar", {1080, 2400}, {90, 0, 60, 0}, {0, 0, 1080, 2400}, {0, 60, 1080, 2250}},
        {"a side notch in landscape falls in the bar", {2400, 1080}, {0, 0, 0, 120}, {795, 0, 810, 1080},
         {0, 0, 810, 1080}},
        {"rounded corners on the long sides", {1080, 2520}, {0, 40, 0, 40}, {0, 0, 1080, 2520},
         {40, 0, 1000, 2520}},
        {"an inset past a quarter of the side is clipped", {1000, 2000}, {1500, 0, 0, 0}, {0, 0, 1000, 2000},
         {0, 0, 1000, 1500}},
        {"negative insets are none", {1080, 1920}, {-5, -5, -5, -5}, {0, 0, 1080, 1920}, {0, 0, 1080, 1920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenShape s = ShapeScreen(c.drawable, c.insets);
        EXPECT_EQ(s.drawable, c.drawable);
        EXPECT_EQ(s.game, c.game);
        EXPECT_EQ(s.safe, c.safe);
    }
}

using ScreenOnDeviceTest = UiTest;

TEST_F(ScreenOnDeviceTest, TheHudSitsInTheSafeAreaAndPressesFindItThroughTheBars) {
    Canvas::SetSafeInsets({80, 0, 40, 0});
    Canvas::SetDrawable({540, 1260});
    ASSERT_EQ(Canvas::Screen().game, (ScreenBox{0, 0, 540, 1260}));
    EXPECT_FLOAT_EQ(Canvas::ScaleFactor(), 0.5f) << "the safe area's width decides";
    Canvas* canvas = MakeCanvas();
    Counter* counter = MakeCounter();
    Button* corner = MakeButton(*canvas, "Corner", Vec2(0), *counter);
    auto* rect = corner->gameObject().AddComponent<UiRect>();
    rect->SetAnchor({1, 1});
    rect->SetPivot({1, 1});
    rect->SetSize({200, 100});
    Frames(1);
    // The top-right corner of the safe area, 80 px under the notch.
    EXPECT_EQ(Vec2(corner->transform().position()), Vec2(540, 1180));

    // The same layout in a landscape window twice the drawable's size, on a high-density screen: the
    // game stands in the middle, and a press on the button's middle reaches it.
    Canvas::SetSafeInsets({});
    Canvas::SetDrawable({2000, 1000});
    const ScreenBox game = Canvas::Screen().game;
    ASSERT_EQ(game, (ScreenBox{625, 0, 750, 1000}));
    Frames(1);
    const glm::ivec2 window(1000, 500);
    const Vec2 middle = Vec2(corner->transform().position()) - Vec2(100, 50) * Canvas::ScaleFactor();
    const Vec2 touch = Canvas::ScreenToWindow(middle, window);
    EXPECT_NEAR(touch.x, (625 + middle.x) / 2, 1e-3);
    const Vec2 back = Canvas::WindowToScreen(touch, window);
    EXPECT_NEAR(back.x, middle.x, 1e-3);
    EXPECT_NEAR(back.y, middle.y, 1e-3);
    GlobalInput().SetWindowSize(window.x, window.y);
    Tap(touch);
    EXPECT_EQ(counter->hits, 1);
    // A press on the bar beside the game is off the game's screen and finds nothing.
    EXPECT_LT(Canvas::WindowToScreen({100, 250}, window).x, 0.0f);
    Tap({100, 250});
    EXPECT_EQ(counter->hits, 1);
}

}  // namespace
}  // namespace ff::test
