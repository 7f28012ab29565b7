/*
 * Checks the flat list that CollectCanvas makes from the canvases in the scene: the order of its
 * items and the size, colour and fill each one carries. Tests build a hierarchy, set fields, often
 * without using the setters, and compare the items by index or by name. Values in the list are
 * already resolved for drawing, in screen pixels, with ranges clamped and group alpha multiplied
 * in. Collecting reads the state of the moment, so a new list is needed after a change.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include "UiTestSupport.h"

namespace ff::test {
namespace {

using DrawTest = UiTest;

TEST_F(DrawTest, OrderIsCanvasSortOrderThenHierarchyDepthFirst) {
    Canvas* front = MakeCanvas("Front", 1);  // created first, drawn last
    MakeImage(*front, "F1", Vec2(0, 0));
    Canvas* back = MakeCanvas("Back", 0);
    Image* b1 = MakeImage(*back, "B1", Vec2(0, 0));
    MakeImage(*b1, "B1a", Vec2(0, 0));
    // A second graphic on B1's own object, which is why "B1" is expected twice: its image, then
    // its text, both before its child.
    b1->gameObject().AddComponent<Text>()->SetText("label");
    MakeImage(*back, "B2", Vec2(0, 0));
    Image* hidden = MakeImage(*back, "Hidden", Vec2(0, 0));
    MakeImage(*hidden, "HiddenChild", Vec2(0, 0));
    hidden->gameObject().SetActive(false);
    Image* off = MakeImage(*back, "OffImage", Vec2(0, 0));
    // Disabling the component removes only this image and leaves its child in the list; the
    // inactive object above takes its children with it.
    off->SetEnabled(false);
    MakeImage(*off, "UnderOffImage", Vec2(0, 0));
    Canvas* disabled = MakeCanvas("Disabled", 5);
    MakeImage(*disabled, "D1", Vec2(0, 0));
    // A disabled canvas contributes nothing; once enabled again its order of 5 puts D1 last.
    disabled->SetEnabled(false);
    Canvas* tie = MakeCanvas("Tie", 1);  // same order as Front, created later: drawn after it
    MakeImage(*tie, "T1", Vec2(0, 0));
    Frames(1);

    auto items = CollectCanvas();
    std::vector<std::string> expected{"B1", "B1", "B1a", "B2", "UnderOffImage", "F1", "T1"};
    EXPECT_EQ(Names(items), expected);
    ASSERT_EQ(items.size(), expected.size());
    EXPECT_EQ(items[0].kind, UiDrawItem::Kind::Image);
    EXPECT_EQ(items[1].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[1].text, "label");
    EXPECT_EQ(items[0].canvasSortOrder, 0);
    EXPECT_EQ(items.back().canvasSortOrder, 1);

    hidden->gameObject().SetActive(true);
    disabled->SetEnabled(true);
    Frames(1);
    expected = {"B1", "B1", "B1a", "B2", "Hidden", "HiddenChild", "UnderOffImage", "F1", "T1", "D1"};
    EXPECT_EQ(Names(CollectCanvas()), expected);
}

TEST_F(DrawTest, FillAmountAndMethodAreReportedClamped) {
    struct Case {
        Image::FillMethod method;
        float amount;
        float reported;
    };
    // NaN has to come out as 0, both in the collected items and from the setters.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {Image::FillMethod::None, 0.3f, 1.0f},  // no fill: the whole shape
        {Image::FillMethod::Horizontal, 0.3f, 0.3f}, {Image::FillMethod::Vertical, 0.75f, 0.75f},
        {Image::FillMethod::Radial, 0.0f, 0.0f},     {Image::FillMethod::Horizontal, 1.7f, 1.0f},
        {Image::FillMethod::Radial, -0.5f, 0.0f},    {Image::FillMethod::Vertical, nan, 0.0f},
    };
    Canvas* canvas = MakeCanvas();
    for (size_t i = 0; i < std::size(cases); ++i) {
        Image* image = MakeImage(*canvas, "I" + std::to_string(i), Vec2(0, 0));
        image->fillMethod = cases[i].method;
        // Written to the field directly, so the clamping tested here is that of CollectCanvas and
        // not of SetFill.
        image->fillAmount = cases[i].amount;
    }
    auto items = CollectCanvas();
    ASSERT_EQ(items.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].fillMethod, cases[i].method);
        EXPECT_FLOAT_EQ(items[i].fillAmount, cases[i].reported);
    }

    // The tween helpers clamp when they write.
    Image* bar = MakeImage(*canvas, "Bar", Vec2(0, 0));
    bar->SetFill(1.2f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
    bar->SetFill(-0.1f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
    bar->SetAlpha(1.3f);
    EXPECT_FLOAT_EQ(bar->color.a, 1.0f);
    bar->SetAlpha(nan);
    EXPECT_FLOAT_EQ(bar->color.a, 0.0f);
}

TEST_F(DrawTest, AlphaIsTheProductOfTheGraphicAndItsGroups) {
    Canvas* canvas = MakeCanvas();
    Image* panel = MakeImage(*canvas, "Panel", Vec2(0, 0));
    panel->color = Color{1, 0, 0, 0.5f};  // a parent image's alpha does not fade its children
    auto* outer = panel->gameObject().AddComponent<CanvasGroup>();
    outer->SetAlpha(0.5f);
    Image* row = MakeImage(*panel, "Row", Vec2(0, 0));
    auto* inner = row->gameObject().AddComponent<CanvasGroup>();
    inner->alpha = 0.4f;
    auto* off = row->gameObject().AddComponent<CanvasGroup>();
    // Were this group counted, its 0 would wipe out both the row and the label.
    off->alpha = 0.0f;
    off->SetEnabled(false);  // a disabled group has no say
    row->color.a = 0.8f;
    auto* label = row->gameObject().AddComponent<Text>();
    label->color.a = 2.0f;  // out of range: read as 1
    label->outlineColor.a = 0.5f;
    Image* beside = MakeImage(*canvas, "Beside", Vec2(0, 0));
    beside->color.a = 0.9f;

    auto items = CollectCanvas();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_FLOAT_EQ(items[0].color.a, 0.25f);
    EXPECT_FLOAT_EQ(items[0].color.r, 1.0f);
    // 0.16: the row's 0.8 times both groups. Including the alpha of Panel's own image would give
    // 0.08.
    EXPECT_FLOAT_EQ(items[1].color.a, 0.8f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(items[2].color.a, 0.5f * 0.4f);
    // The outline starts from its own alpha of 0.5, giving 0.1; the label's text starts from 1 and
    // gives 0.2.
    EXPECT_FLOAT_EQ(items[2].outlineColor.a, 0.5f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(items[3].color.a, 0.9f);
}

TEST_F(DrawTest, RectsAreScreenPixelsWithRotationAboutThePivot) {
    Canvas::SetScreenSize(540, 960);  // factor 0.5
    Canvas* canvas = MakeCanvas();
    Image* plain = MakeImage(*canvas, "Plain", Vec2(540, 960), Vec2(200, 100));
    plain->transform().SetLocalEulerAngles(Vec3(0, 0, 90));
    plain->transform().SetLocalScale(Vec3(2, 1, 1));
    Image* pinned = MakeImage(*canvas, "Pinned", Vec2(100, 100));
    auto* rect = pinned->gameObject().AddComponent<UiRect>();
    rect->SetAnchor({0, 0});
    rect->SetPivot({0, 0});
    rect->SetSize({200, 100});
    pinned->transform().SetLocalEulerAngles(Vec3(0, 0, 90));
    Image* rounded = MakeImage(*canvas, "Rounded", Vec2(0, 0), Vec2(200, 100));
    rounded->shape = Image::Shape::RoundedRectangle;
    // Scaled by 0.5 this would be 40 pixels, more than the 25 that fit in a shape 50 pixels high.
    rounded->cornerRadius = 80;  // more than half the short side
    auto* text = scene->CreateGameObject("Label", &canvas->transform())->AddComponent<Text>();
    text->transform().SetLocalPosition(Vec3(200, 300, 0));
    text->fontSize = 48;
    text->outlineWidth = 4;
    text->width = 400;
    text->height = 80;
    text->alignment = Text::Alignment::Right;
    // UiRect places Pinned and the canvas takes its 0.5 scale in this frame, so it has to run
    // before collecting.
    Frames(1);

    auto items = CollectCanvas();
    const UiDrawItem* a = Find(items, "Plain");
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->rect.centre().x, 270, 1e-3);
    EXPECT_NEAR(a->rect.centre().y, 480, 1e-3);
    // Width and height are those of the unturned shape; the quarter turn is reported only through
    // `rotation`, in radians.
    EXPECT_NEAR(a->rect.width, 200, 1e-3);  // 200 units x local 2 x canvas 0.5
    EXPECT_NEAR(a->rect.height, 50, 1e-3);
    EXPECT_NEAR(a->rotation, std::numbers::pi / 2, 1e-4);

    // The pivot sits at the screen's corner and the rect turns about it.
    const UiDrawItem* b = Find(items, "Pinned");
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->rect.width, 100, 1e-3);
    EXPECT_NEAR(b->rect.height, 50, 1e-3);
    // The unturned centre is (50, 25) from the pivot; a quarter turn anticlockwise takes it to
    // (-25, 50), which is left of the screen's edge.
    EXPECT_NEAR(b->rect.centre().x, -25, 1e-3);
    EXPECT_NEAR(b->rect.centre().y, 50, 1e-3);

    const UiDrawItem* r = Find(items, "Rounded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->shape, Image::Shape::RoundedRectangle);
    EXPECT_NEAR(r->cornerRadius, 25, 1e-3);  // half of the 50 px short side

    const UiDrawItem* t = Find(items, "Label");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, UiDrawItem::Kind::Text);
    EXPECT_NEAR(t->fontSize, 24, 1e-3);
    EXPECT_NEAR(t->outlineWidth, 2, 1e-3);
    EXPECT_EQ(t->alignment, Text::Alignment::Right);
    // The text box is centred on its position like an image: (200, 300) becomes (100, 150), and a
    // box of 200 x 40 pixels around that starts at (0, 130).
    EXPECT_NEAR(t->rect.x, 0, 1e-3);
    EXPECT_NEAR(t->rect.y, 130, 1e-3);
    EXPECT_NEAR(t->rect.width, 200, 1e-3);
    EXPECT_NEAR(t->rect.height, 40, 1e-3);
}

}  // namespace
}  // namespace ff::test
