// The layout check: which rectangles of a frame may overlap by the scene's design and which are faults,
// and how world labels make way for the HUD, for each other and at the screen's edge.
#include "engine/render/LayoutCheck.h"

#include <filesystem>
#include <functional>

#include "../ui/UiTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/LayoutRole.h"

namespace ff::test {
namespace {

// Builds small canvases and world scenes out of plain boxes and labels, runs one frame, and
// compares the layout findings with expected sentences. The helpers add rects, images and roles to
// the scene; Problems() then steps the frame, collects what is on screen into `boxes` and
// `hidden`, and turns each finding into a line of text. Those two vectors stay filled afterwards,
// so a test can also look at which boxes were kept and why a label was left out. Object paths in
// the expected lines begin with "C", the name of the canvas made in SetUp().
class LayoutCheckTest : public UiTest {
public:
    void SetUp() override {
        // The base set-up comes first because MakeCanvas() below needs its scene. The font may be
        // missing on a machine: tests that measure letters check Loaded() and skip, the others run
        // without it.
        UiTest::SetUp();
        Camera::SetScreenSize(1080, 1920);
        if (std::filesystem::exists(kDefaultFontPath)) font.Load(kDefaultFontPath);
        canvas = MakeCanvas("C");
    }
    // An image covering screen pixels x..x+w, y..y+h (the screen is the 1080 x 1920 reference here).
    GameObject* Box(GameObject& parent, const std::string& name, float x, float y, float w, float h, float alpha = 1.0f) {
        GameObject* go = scene->CreateGameObject(name, &parent.transform());
        auto* rect = go->AddComponent<UiRect>();
        // With anchor and pivot both at zero, the offset is the corner with the smallest x and y,
        // so the rect runs from (x, y) to (x + w, y + h).
        rect->SetAnchor({0, 0});
        rect->SetPivot({0, 0});
        rect->SetOffset({x, y});
        rect->SetSize({w, h});
        go->AddComponent<Image>()->color.a = alpha;
        return go;
    }
    // An object with neither rect nor image: it adds a step to the path and a parent for roles to
    // act on, but no image of its own that could overlap.
    GameObject* Group(GameObject& parent, const std::string& name) {
        return scene->CreateGameObject(name, &parent.transform());
    }
    static LayoutRole* Role(GameObject& go, UiLayoutRole role) {
        auto* r = go.AddComponent<LayoutRole>();
        r->role = role;
        return r;
    }
    GameObject& root() { return canvas->gameObject(); }

    std::vector<std::string> Problems(ScreenBox safe = {0, 0, 1080, 1920}) {
        // The frame runs before collecting, so changes a test made since the last call are part of
        // what is checked.
        Frames(1);
        CollectLayout(font.Loaded() ? &font : nullptr, boxes, &hidden);
        std::vector<std::string> lines;
        for (const LayoutProblem& p : CheckLayout(boxes, {0, 0, 1080, 1920}, safe)) {
            // Describe() gets the same `boxes` that CheckLayout() judged. The lines keep the order
            // of the findings, so expected lists must name them in that order too.
            lines.push_back((p.passing ? "passing " : "") + Describe(p, boxes, {0, 0, 1080, 1920}));
        }
        return lines;
    }

    FontAtlas font;
    Canvas* canvas = nullptr;
    std::vector<LayoutBox> boxes;
    std::vector<HiddenLabel> hidden;
};

using Lines = std::vector<std::string>;

TEST_F(LayoutCheckTest, OnlyWhatTheSceneMeansMayOverlap) {
    struct Case {
        const char* what;
        std::function<void(LayoutCheckTest&)> build;
        Lines expected;
    };
    const Case cases[] = {
        {"siblings that overlap are a fault",
         [](LayoutCheckTest& t) {
             // A covers x 100..300, y 100..200 and B x 250..450, y 150..250, so they share 50 x 50
             // pixels.
             t.Box(t.root(), "A", 100, 100, 200, 100);
             t.Box(t.root(), "B", 250, 150, 200, 100);
         },
         {"overlap: image C/A and image C/B"}},
        {"touching is not overlapping",
         [](LayoutCheckTest& t) {
             // A ends at x 300, exactly where B begins: the shared width is 0.
             t.Box(t.root(), "A", 100, 100, 200, 100);
             t.Box(t.root(), "B", 300, 100, 200, 100);
         },
         {}},
        {"a child lies on its parent",
         [](LayoutCheckTest& t) { t.Box(*t.Box(t.root(), "Button", 100, 100, 400, 200), "Label", 150, 150, 300, 100); },
         {}},
        {"a ground lies under all its parent holds, and only that",
         [](LayoutCheckTest& t) {
             GameObject* panel = t.Group(t.root(), "Panel");
             // Card spans 100..900 both ways. Button and its Label lie on it and are both held by
             // Panel, so they pass, although Label is not Panel's direct child. Toast, at x
             // 600..1000, y 600..700, hangs on the canvas instead and is reported.
             Role(*t.Box(*panel, "Card", 100, 100, 800, 800), UiLayoutRole::Ground);
             t.Box(*t.Box(*panel, "Button", 200, 200, 300, 100), "Label", 220, 220, 260, 60);
             t.Box(t.root(), "Toast", 600, 600, 400, 100);
         },
         {"overlap: image C/Panel/Card and image C/Toast"}},
        {"a ground inside a ground lies under the same",
         [](LayoutCheckTest& t) {
             GameObject* card = t.Group(t.root(), "Card");
             GameObject* frame = t.Box(*card, "Frame", 100, 100, 400, 400);
             Role(*frame, UiLayoutRole::Ground);
             // Inner is a ground within Frame, yet Name is Frame's sibling, not Inner's. Name
             // overlaps both and neither pair may be reported.
             Role(*t.Box(*frame, "Inner", 110, 110, 380, 380), UiLayoutRole::Ground);
             t.Box(*card, "Name", 150, 150, 200, 50);
         },
         {}},
        {"a picture's parts overlap, the picture and its neighbour do not",
         [](LayoutCheckTest& t) {
             GameObject* hand = t.Group(t.root(), "Hand");
             Role(*hand, UiLayoutRole::Picture);
             // Palm reaches y 200 and Finger starts at y 180, an overlap inside the picture that
             // is allowed. Text begins at (150, 260) and meets Finger's x 130..160, y 180..280 in
             // 10 x 20 pixels, which is a fault.
             t.Box(*hand, "Palm", 100, 100, 100, 100);
             t.Box(*hand, "Finger", 130, 180, 30, 100);
             t.Box(t.root(), "Text", 150, 260, 300, 60);
         },
         {"overlap: image C/Hand/Finger and image C/Text"}},
        {"a flying icon leaves its start, lands on its target, meets its flight, and passes over the rest",
         [](LayoutCheckTest& t) {
             t.Box(t.root(), "Source", 100, 100, 100, 100);
             t.Box(t.root(), "Counter", 800, 1700, 200, 100);
             t.Box(t.root(), "Button", 400, 400, 200, 100);
             // Each coin is 40 x 40 around its point. The first lies on Source, which holds the
             // origin (150, 150); the second on Counter, which holds the destination (900, 1750).
             // The last two lie on Button, which holds neither, so each gives a passing line,
             // while their overlap with one another gives none.
             for (Vec2 at : {Vec2(150, 150), Vec2(880, 1720), Vec2(450, 420), Vec2(470, 430)}) {
                 GameObject* icon = t.Box(t.root(), "Coin", at.x - 20, at.y - 20, 40, 40);
                 LayoutRole* role = Role(*icon, UiLayoutRole::Flight);
                 role->origin = Vec3(150, 150, 0);
                 role->destination = Vec3(900, 1750, 0);
             }
         },
         {"passing overlap: image C/Button and image C/Coin", "passing overlap: image C/Button and image C/Coin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop walks a copy of the child list, since DestroyImmediate() changes the tree under
        // it. Only the children go, so `canvas` stays valid for the next case.
        for (Transform* child : std::vector<Transform*>(root().transform().children())) DestroyImmediate(&child->gameObject());
        c.build(*this);
        EXPECT_EQ(Problems(), c.expected);
    }
}

TEST_F(LayoutCheckTest, ACoverSplitsWhatIsComparedAndAnOpaqueOneHidesWhatLiesUnder) {
    Box(root(), "A", 100, 100, 200, 100);
    Box(root(), "B", 150, 150, 200, 100);
    // Dim spans x -100..1200 and y -100..2100, past all four screen edges. Card overlaps both A
    // and B in pixels, but as Dim's child it belongs to the layer above.
    GameObject* dim = Box(root(), "Dim", -100, -100, 1300, 2200, 0.6f);
    Box(*dim, "Card", 120, 120, 300, 300);
    EXPECT_EQ(Problems(), (Lines{"overlap: image C/A and image C/B"})) << "the card on the dim is another layer";
    dim->GetComponent<Image>()->color.a = 1.0f;
    EXPECT_EQ(Problems(), Lines{}) << "an opaque cover hides the overlap under it";
    // Only Dim and Card are left, Dim first. The size is asserted so that the index below cannot
    // run past the end.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].cover);
}

TEST_F(LayoutCheckTest, CanvasBoxesStayInTheSafeAreaUnlessTheyReachPastBothEdges) {
    // Cut passes the right edge alone (1200 against 1080) and is reported. Strip, at x -10..1090,
    // passes both sides, which counts as meant. UnderTheNotch ends at y 1910: inside the screen,
    // but above a safe area that stops at 1800.
    Box(root(), "Cut", 1000, 300, 200, 100);
    Box(root(), "Strip", -10, 0, 1100, 170);
    Box(root(), "UnderTheNotch", 400, 1850, 200, 60);
    EXPECT_EQ(Problems(), (Lines{"off screen: image C/Cut at x 1000..1200, y 300..400 of 1080 x 1920"}));
    EXPECT_EQ(Problems({0, 0, 1080, 1800}),
              (Lines{"off screen: image C/Cut at x 1000..1200, y 300..400 of 1080 x 1920",
                     "off screen: image C/UnderTheNotch at x 400..600, y 1850..1910 of 1080 x 1920"}));
}

TEST_F(LayoutCheckTest, ATextIsItsLettersNotItsBox) {
    if (!font.Loaded()) GTEST_SKIP() << "fonts-quicksand is not installed";
    GameObject* label = Group(root(), "Label");
    auto* rect = label->AddComponent<UiRect>();
    rect->SetAnchor({0, 0});
    rect->SetPivot({0, 0});
    rect->SetOffset({100, 100});
    // The rect runs over x 100..900 and so covers Beside at 400..600 in both halves of the test;
    // only the text changes. At size 60 from the left, "HI" ends before x 400 and the long text
    // does not.
    rect->SetSize({800, 100});
    auto* text = label->AddComponent<Text>();
    text->text = "HI";
    text->fontSize = 60;
    text->alignment = UiTextAlignment::Left;
    Box(root(), "Beside", 400, 100, 200, 100);
    EXPECT_EQ(Problems(), Lines{}) << "the box reaches the image, the letters do not";
    text->text = "HELLO THERE FRIEND";
    EXPECT_EQ(Problems(), (Lines{"overlap: text C/Label \"HELLO THERE FRIEND\" and image C/Beside"}));
}

TEST_F(LayoutCheckTest, WorldLabelsMakeWayForTheHudForNearerLabelsAndAtTheEdge) {
    if (!font.Loaded()) GTEST_SKIP() << "fonts-quicksand is not installed";
    GameObject* eye = scene->CreateGameObject("Main Camera");
    eye->SetTag("MainCamera");
    // The camera sits 10 units before z = 0, so Near is at depth 10 and Far at depth 30; the
    // nearer label keeps its place.
    eye->transform().SetPosition(Vec3(0, 0, -10));
    eye->AddComponent<Camera>();
    auto label = [&](const char* name, Vec3 at, bool keep = false) {
        GameObject* go = scene->CreateGameObject(name);
        go->transform().SetPosition(at);
        auto* l = go->AddComponent<TextLabel>();
        l->text = name;
        l->pixelHeight = 80;
        l->keepOnScreen = keep;
        return l;
    };
    label("Near", Vec3(0, 0, 0));
    label("Far", Vec3(0.2f, 0, 20));  // behind Near on screen
    label("Under", Vec3(-1, 3, 0));
    // The band y 1300..1600 over the whole width covers the spot where Under is projected. The
    // canvas box wins and the label is dropped.
    Box(root(), "Hud", 0, 1300, 1080, 300);
    label("Edge", Vec3(3.0f, -2, 0));
    // Edge and Prompt share x = 3, where the text would be cut by the screen's side. Only Prompt
    // asks to be kept on screen, so it is moved inward and Edge is hidden.
    label("Prompt", Vec3(3.0f, -4, 0), true);
    EXPECT_EQ(Problems(), Lines{});
    std::vector<std::string> shown;
    for (const LayoutBox& b : boxes) {
        if (b.IsLabel()) shown.push_back(b.text);
    }
    // Sorted so the test depends on which labels are shown, not on the order they were collected
    // in.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Near", "Prompt"}));
    for (const LayoutBox& b : boxes) {
        if (b.text == "Prompt") {
            EXPECT_LE(b.rect.x + b.rect.width, 1080.0f) << "slid in from the edge";
        }
    }
    ASSERT_EQ(hidden.size(), 3u);
    std::vector<std::string> why;
    // `by` names what the label gave way to: another box, described as in the overlap lines, or
    // the screen's edge.
    for (const HiddenLabel& h : hidden) why.push_back(h.label + " / " + h.by);
    std::sort(why.begin(), why.end());
    EXPECT_EQ(why, (std::vector<std::string>{"label Edge \"Edge\" / the screen's edge", "label Far \"Far\" / label Near \"Near\"",
                                             "label Under \"Under\" / image C/Hud"}));
}

}  // namespace
}  // namespace ff::test
