/*
 * Checks how a canvas laid out in 1080 x 1920 reference units maps to real screen pixels. Tests of
 * placement set a screen size, build a canvas and run a frame, in which the canvas sets its own
 * scale and UiRect components place their objects; only then are world positions or collected
 * rects compared. Later changes to the screen or to a UiRect likewise show after the next frame.
 * The screen size is shared static state, which the fixture resets between tests.
 */
#include <cmath>

#include "UiTestSupport.h"

namespace ff::test {
namespace {

using CanvasTest = UiTest;

TEST_F(CanvasTest, ScaleFactorFitsTheReferenceLayoutOnAnyScreen) {
    struct Case {
        int w, h;
        float factor;
    };
    // The factor is the smaller of w / 1080 and h / 1920. For 1920 x 1080 those are 1.78 and
    // 0.5625, so the canvas is 1920 units high and about 3413 wide.
    const Case cases[] = {
        {1080, 1920, 1.0f},      // the reference
        {540, 960, 0.5f},        // same aspect, smaller
        {1440, 2560, 4.0f / 3},  // same aspect, larger
        {1080, 2400, 1.0f},      // tall phone: width decides, extra height
        {720, 1600, 2.0f / 3},   // tall phone, smaller
        {1920, 1080, 0.5625f},   // wide desktop window: height decides, extra width
        {1080, 1080, 0.5625f},   // square
    };
    for (const Case& c : cases) {
        Canvas::SetScreenSize(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(Canvas::ScaleFactor(), c.factor, 1e-5f);
        Vec2 size = Canvas::CanvasSize();
        EXPECT_GE(size.x, Canvas::ReferenceWidth - 0.01f);
        EXPECT_GE(size.y, Canvas::ReferenceHeight - 0.01f);
        Vec2 corner = Canvas::ScreenToCanvas(Vec2(c.w, c.h));
        EXPECT_NEAR(corner.x, size.x, 0.01f);
        EXPECT_NEAR(corner.y, size.y, 0.01f);
        Vec2 back = Canvas::CanvasToScreen(Vec2(540, 960));
        EXPECT_NEAR(back.x, 540 * c.factor, 0.01f);
        EXPECT_NEAR(back.y, 960 * c.factor, 0.01f);
    }
}

TEST_F(CanvasTest, NonPositiveScreenSizeIsRefusedWithOneErrorLine) {
    Canvas::SetScreenSize(540, 960);
    LogCapture log;
    Canvas::SetScreenSize(0, 960);
    Canvas::SetScreenSize(540, -1);
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(Canvas::ScreenWidth(), 540);
    EXPECT_EQ(Canvas::ScreenHeight(), 960);
    EXPECT_FLOAT_EQ(Canvas::ScaleFactor(), 0.5f);
}

TEST_F(CanvasTest, ChildWorldPositionIsItsPixelPositionAndFollowsTheScreen) {
    Canvas::SetScreenSize(540, 960);
    Canvas* canvas = MakeCanvas();
    // Authoring slips the canvas must undo: a screen canvas sits at the origin, unrotated.
    canvas->transform().SetLocalPosition(Vec3(30, 40, 0));
    canvas->transform().SetLocalEulerAngles(Vec3(0, 0, 20));
    Image* image = MakeImage(*canvas, "Centre", Vec2(540, 960));
    Frames(1);
    EXPECT_FLOAT_EQ(canvas->transform().lossyScale().x, 0.5f);
    Vec3 p = image->transform().position();
    // 540 x 0.5 and 960 x 0.5; a leftover offset of (30, 40) or the 20 degree turn would show
    // here.
    EXPECT_NEAR(p.x, 270, 1e-3);
    EXPECT_NEAR(p.y, 480, 1e-3);

    Canvas::SetScreenSize(1440, 2560);
    Frames(1);
    p = image->transform().position();
    EXPECT_NEAR(p.x, 720, 1e-3);
    EXPECT_NEAR(p.y, 1280, 1e-3);
    EXPECT_EQ(image->transform().localPosition(), Vec3(540, 960, 0));
}

TEST_F(CanvasTest, NestedCanvasIsPartOfTheOuterOne) {
    Canvas::SetScreenSize(540, 960);
    Canvas* outer = MakeCanvas("Outer");
    GameObject* innerGo = scene->CreateGameObject("Inner", &outer->transform());
    innerGo->transform().SetLocalPosition(Vec3(100, 0, 0));
    Canvas* inner = innerGo->AddComponent<Canvas>();
    // Has no effect inside another canvas: the item below reports the outer canvas's order, 0.
    inner->sortOrder = -5;
    MakeImage(*inner, "Icon", Vec2(0, 0));
    Frames(1);
    EXPECT_FALSE(inner->IsRootCanvas());
    EXPECT_EQ(innerGo->transform().localScale(), Vec3(1.0f));  // left alone
    auto items = CollectCanvas();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].canvasSortOrder, 0);
    EXPECT_NEAR(items[0].rect.centre().x, 50, 1e-3);
}

// A bar anchored to the top edge and a button anchored to the bottom-left corner, on tall and wide
// screens: each keeps its distance from its edges (scaled) and stays wholly on screen.
TEST_F(CanvasTest, AnchorsKeepElementsAtTheirEdgesOnTallAndWideScreens) {
    struct Screen {
        int w, h;
    };
    const Screen screens[] = {{1080, 1920}, {1080, 2400}, {720, 1600}, {1920, 1080}, {2560, 1080}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // Each screen starts from an empty scene. The fixture's `scene` has to be pointed at the
        // new one, because the Make helpers create objects through it.
        Engine::Get().Shutdown();
        scene = &Engine::Get().SetActiveScene(std::make_unique<Scene>("Test", 1));
        Canvas::SetScreenSize(s.w, s.h);
        Canvas* canvas = MakeCanvas();
        Image* bar = MakeImage(*canvas, "TopBar", Vec2(0, 0));
        auto* top = bar->gameObject().AddComponent<UiRect>();
        // Anchors and pivots are fractions with y upwards, so (0.5, 1) is the middle of the top
        // edge. With both set to it, an offset of -40 leaves a 40 unit gap above the bar.
        top->SetAnchor({0.5f, 1.0f});
        top->SetPivot({0.5f, 1.0f});
        top->SetOffset({0, -40});
        top->SetSize({1000, 150});
        Image* corner = MakeImage(*canvas, "Corner", Vec2(0, 0));
        auto* bl = corner->gameObject().AddComponent<UiRect>();
        bl->SetAnchor({0, 0});
        bl->SetPivot({0, 0});
        bl->SetOffset({30, 30});
        bl->SetSize({160, 160});
        Frames(1);

        const float f = Canvas::ScaleFactor();
        const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
        auto items = CollectCanvas();
        const UiDrawItem* b = Find(items, "TopBar");
        ASSERT_TRUE(b);
        // On 1920 x 1080 the scale is 0.5625, so the 40 unit gap is 22.5 pixels and the bar's top
        // edge lies at 1057.5.
        EXPECT_NEAR(b->rect.y + b->rect.height, h - 40 * f, 1e-2);
        EXPECT_NEAR(b->rect.centre().x, w / 2, 1e-2);
        EXPECT_NEAR(b->rect.width, 1000 * f, 1e-2);
        EXPECT_GE(b->rect.x, 0);
        EXPECT_LE(b->rect.x + b->rect.width, w);
        const UiDrawItem* c = Find(items, "Corner");
        ASSERT_TRUE(c);
        EXPECT_NEAR(c->rect.x, 30 * f, 1e-2);
        EXPECT_NEAR(c->rect.y, 30 * f, 1e-2);
        EXPECT_NEAR(c->rect.height, 160 * f, 1e-2);
    }
}

TEST_F(CanvasTest, UiRectPlacesOnChangeAndLeavesTweenedPositionsAlone) {
    Canvas* canvas = MakeCanvas();
    Image* bar = MakeImage(*canvas, "Bar", Vec2(0, 0));
    auto* rect = bar->gameObject().AddComponent<UiRect>();
    rect->SetAnchor({0.5f, 1.0f});
    rect->SetOffset({0, -100});
    Frames(1);
    EXPECT_NEAR(bar->transform().position().y, 1820, 1e-3);

    bar->transform().SetPosition(Vec3(540, 2100, 0));  // a slide-in tween starting above the screen
    // Nothing that UiRect depends on changes in these frames, so it must not write the position
    // again.
    Frames(3);
    EXPECT_NEAR(bar->transform().position().y, 2100, 1e-3);

    // Written straight to the field, without SetOffset; the change is still noticed on the next
    // frame: 1920 - 200 = 1720.
    rect->offsetY = -200;
    Frames(1);
    EXPECT_NEAR(bar->transform().position().y, 1720, 1e-3);

    bar->transform().SetPosition(Vec3(540, 2100, 0));
    // A new screen size counts as a change too and overrides the hand-set position: 2400 - 200 =
    // 2200.
    Canvas::SetScreenSize(1080, 2400);
    Frames(1);
    EXPECT_NEAR(bar->transform().position().y, 2200, 1e-3);
}

}  // namespace
}  // namespace ff::test
