/*
 * Checks how pointer events become button clicks, from the hit test through press tracking to the
 * calls a click makes. A test builds buttons and covers on a canvas, feeds events through the
 * pointer helpers, each of which runs one engine frame, and then reads the hits on a Counter. The
 * screen is 1080 x 1920 with a scale of 1 unless a test changes it, so button positions and
 * pointer positions share the same numbers. Between frames the held button is kept by the UiSystem
 * singleton, which is why the order of Down, Move and Up matters.
 */
#include "UiTestSupport.h"

namespace ff::test {
namespace {

class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        counter = MakeCounter();
    }
    Canvas* canvas = nullptr;
    Counter* counter = nullptr;
};

const Vec2 kCentre(540, 960);

TEST_F(ButtonTest, TopmostItemTakesThePress) {
    Counter* lower = MakeCounter("Lower");
    Button* under = MakeButton(*canvas, "Under", Vec2(540, 960), *lower);
    Button* over = MakeButton(*canvas, "Over", Vec2(600, 960), *counter);  // later sibling: drawn on top
    // Under spans x 440 to 640 and Over 500 to 700, so 560 lies in both and 450 further down only
    // in Under.
    Tap(Vec2(560, 960));
    EXPECT_EQ(counter->hits, 1);
    EXPECT_EQ(lower->hits, 0);
    Tap(Vec2(450, 960));  // only the lower one is there
    EXPECT_EQ(lower->hits, 1);

    // A canvas with a higher sort order is on top even though it was made first.
    Counter* popup = MakeCounter("Popup");
    Canvas* top = MakeCanvas("Top", 10);
    Button* modal = MakeButton(*top, "Modal", Vec2(540, 960), *popup);
    Canvas* later = MakeCanvas("Later", 0);
    Counter* other = MakeCounter("Other");
    MakeButton(*later, "Beneath", Vec2(540, 960), *other);
    Tap(kCentre);
    EXPECT_EQ(popup->hits, 1);
    // The 2 are the earlier taps, one on each button; the tap on Modal adds none.
    EXPECT_EQ(other->hits + counter->hits + lower->hits, 2);
    EXPECT_EQ(UiSystem::Get().ButtonAt(kCentre), modal);
    (void)under;
    (void)over;
}

// What lies over a button decides whether the press reaches it.
TEST_F(ButtonTest, CoversThatAreInactiveOrNotRaycastTargetsLetPressesThrough) {
    struct Case {
        const char* name;
        void (*setup)(Image& cover);
        bool reaches;
    };
    const Case cases[] = {
        {"opaque cover blocks", [](Image&) {}, false},
        {"invisible cover still blocks", [](Image& c) { c.SetAlpha(0); }, false},
        {"not a raycast target", [](Image& c) { c.raycastTarget = false; }, true},
        {"inactive", [](Image& c) { c.gameObject().SetActive(false); }, true},
        {"image disabled", [](Image& c) { c.SetEnabled(false); }, true},
        {"group lets raycasts through",
         [](Image& c) { c.gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* b = MakeButton(*canvas, "Button", kCentre, *counter);
        // The cover is larger than the 200 x 100 button and made after it, so it lies over the
        // whole of it.
        Image* cover = MakeImage(*canvas, "Cover", kCentre, Vec2(600, 600));
        c.setup(*cover);
        int before = counter->hits;
        Tap(kCentre);
        EXPECT_EQ(counter->hits - before, c.reaches ? 1 : 0);
        EXPECT_EQ(UiSystem::Get().PointerOverUi(), true);  // the button or the cover is under it
        DestroyImmediate(&b->gameObject());
        DestroyImmediate(&cover->gameObject());
    }
}

TEST_F(ButtonTest, ButtonsThatCannotBeUsedDoNotClick) {
    struct Case {
        const char* name;
        void (*setup)(Button& b);
    };
    const Case cases[] = {
        {"not interactable", [](Button& b) { b.interactable = false; }},
        {"component disabled", [](Button& b) { b.SetEnabled(false); }},
        {"object inactive", [](Button& b) { b.gameObject().SetActive(false); }},
        {"group not interactable",
         [](Button& b) {
             // The panel already has a group from MakeButton's argument; this adds a second one,
             // and a single non-interactable group is enough to stop the click.
             b.transform().parent()->gameObject().AddComponent<CanvasGroup>()->interactable = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* panel = scene->CreateGameObject("Panel", &canvas->transform());
        Button* b = MakeButton(*panel->AddComponent<CanvasGroup>(), "Button", kCentre, *counter);
        c.setup(*b);
        Tap(kCentre);
        Down(kCentre);
        Up(kCentre);
        EXPECT_EQ(counter->hits, 0);
        DestroyImmediate(panel);
    }
}

TEST_F(ButtonTest, NonInteractableButtonOnTopShieldsTheOneBelow) {
    Counter* lower = MakeCounter("Lower");
    MakeButton(*canvas, "Under", kCentre, *lower);
    // A button that is not interactable still takes the press, so nothing passes through to Under.
    MakeButton(*canvas, "Greyed", kCentre, *counter)->interactable = false;
    Tap(kCentre);
    EXPECT_EQ(lower->hits + counter->hits, 0);
}

TEST_F(ButtonTest, ClickNeedsDownAndUpOnTheSameButton) {
    Counter* second = MakeCounter("Second");
    MakeButton(*canvas, "A", Vec2(540, 960), *counter);
    MakeButton(*canvas, "B", Vec2(540, 500), *second);
    const Vec2 a(540, 960), b(540, 500), outside(100, 1800);

    Down(a);
    Move(b);
    Up(b);
    EXPECT_EQ(counter->hits + second->hits, 0);

    Down(outside);
    Move(a);
    Up(a);
    EXPECT_EQ(counter->hits, 0);

    // Leaving and coming back before the release still clicks, in the frame of the release.
    Down(a);
    Move(outside);
    Move(a);
    EXPECT_EQ(counter->hits, 0);
    Up(a);
    EXPECT_EQ(counter->hits, 1);
    Idle();
    EXPECT_EQ(counter->hits, 1);

    // A tap that goes down and up within one frame.
    Tap(b);
    EXPECT_EQ(second->hits, 1);
}

TEST_F(ButtonTest, ReleasedAndPressedAgainInOneFrame) {
    MakeButton(*canvas, "A", kCentre, *counter);
    Down(kCentre);
    // Events are handled in the order fed: the release completes the first click, then the new
    // press leaves the button held, so the later Up makes the second click.
    Step([](InputState& in) {
        in.PointerReleased(kCentre.x, kCentre.y);
        in.PointerPressed(kCentre.x, kCentre.y);
    });
    EXPECT_EQ(counter->hits, 1);
    EXPECT_TRUE(UiSystem::Get().pressedButton());
    Up(kCentre);
    EXPECT_EQ(counter->hits, 2);
}

TEST_F(ButtonTest, PressLostWhenTheButtonGoesAwayWhileHeld) {
    Button* b = MakeButton(*canvas, "A", kCentre, *counter);
    Down(kCentre);
    b->gameObject().SetActive(false);
    // The press is dropped in this frame, while the button is inactive; making it active again
    // before the release does not bring it back.
    Idle();
    b->gameObject().SetActive(true);
    Up(kCentre);
    EXPECT_EQ(counter->hits, 0);

    Down(kCentre);
    Destroy(&b->gameObject());
    Up(kCentre);  // the object is still there this frame, but on its way out
    EXPECT_EQ(counter->hits, 0);
    EXPECT_FALSE(UiSystem::Get().pressedButton());
}

// Icon has no Button of its own, so a press on it is passed up the hierarchy to Play.
TEST_F(ButtonTest, PressOnAChildImageGoesToTheButtonAbove) {
    Button* b = MakeButton(*canvas, "Play", kCentre, *counter, Vec2(400, 200));
    MakeImage(*b, "Icon", Vec2(150, 0), Vec2(80, 80));  // sticks out to the right of the button
    Tap(Vec2(540 + 150 + 30, 960));
    EXPECT_EQ(counter->hits, 1);
}

TEST_F(ButtonTest, HeldButtonIsDrawnSmallerWhileThePointerIsOverIt) {
    Button* b = MakeButton(*canvas, "A", kCentre, *counter, Vec2(200, 100));
    MakeImage(*b, "Icon", Vec2(80, 0), Vec2(20, 20));
    // Collects afresh on each call and copies the rect out before the temporary list is gone. The
    // name must exist, because Find's null is not checked.
    auto sizeOf = [&](const char* name) { return Find(CollectCanvas(), name)->rect; };
    EXPECT_NEAR(sizeOf("A").width, 200, 1e-3);

    Down(kCentre);
    EXPECT_TRUE(b->IsPressed());
    // The held scale is 0.95 about the button's centre: 200 becomes 190 and the centre stays at
    // 540.
    EXPECT_NEAR(sizeOf("A").width, 190, 1e-3);
    EXPECT_NEAR(sizeOf("A").centre().x, 540, 1e-3);
    EXPECT_NEAR(sizeOf("Icon").width, 19, 1e-3);
    // Children shrink with the button, and so does their distance from its centre: 80 becomes 76,
    // which puts the icon at 616.
    EXPECT_NEAR(sizeOf("Icon").centre().x, 540 + 80 * 0.95f, 1e-3);
    EXPECT_EQ(b->transform().localScale(), Vec3(1.0f));  // feedback is drawn, not written

    Move(Vec2(100, 100));
    EXPECT_FALSE(b->IsPressed());
    EXPECT_NEAR(sizeOf("A").width, 200, 1e-3);
    Move(kCentre);
    EXPECT_NEAR(sizeOf("A").width, 190, 1e-3);
    Up(kCentre);
    EXPECT_NEAR(sizeOf("A").width, 200, 1e-3);
}

TEST_F(ButtonTest, CallsRunInOrderWithTheirArguments) {
    Button* b = MakeButton(*canvas, "Shop", kCentre, *counter);
    MethodCall add = Call(*counter, "Add");
    add.argKind = MethodArgKind::Int;
    add.intArg = 5;
    MethodCall say = Call(*counter, "Say");
    say.argKind = MethodArgKind::String;
    say.stringArg = "bought";
    b->onClick.push_back(add);
    b->onClick.push_back(say);
    Tap(kCentre);
    EXPECT_EQ(counter->hits, 1);
    EXPECT_EQ(counter->total, 5);
    EXPECT_EQ(counter->said, std::vector<std::string>{"bought"});
}

TEST_F(ButtonTest, BadCallsGiveOneErrorLineEachAndTheRestStillRun) {
    Counter* gone = MakeCounter("Gone");
    Button* b = MakeButton(*canvas, "Play", kCentre, *counter);  // Hit
    b->onClick.insert(b->onClick.begin(), Call(*counter, "PlayGam"));
    // Each insert goes to the front, so the list runs as Hit on Gone, PlayGam, Hit, and the empty
    // call pushed below: three errors with one good call among them.
    b->onClick.insert(b->onClick.begin(), Call(*gone, "Hit"));
    DestroyImmediate(&gone->gameObject());
    b->onClick.push_back(MethodCall{});
    LogCapture log;
    Tap(kCentre);
    EXPECT_EQ(counter->hits, 1);
    ASSERT_EQ(log.Errors().size(), 3u);
    EXPECT_TRUE(log.Contains("PlayGam"));
    EXPECT_TRUE(log.Contains("Play"));
}

TEST_F(ButtonTest, CallThatDestroysTheButtonAtOnceIsSafe) {
    Button* b = MakeButton(*canvas, "Close", kCentre, *counter);
    // Drops the Hit that MakeButton added, so hits counts DestroyVictim alone.
    b->onClick.clear();
    counter->victim = &b->gameObject();
    b->onClick.push_back(Call(*counter, "DestroyVictim"));
    // Add comes after the button that owns this list has been destroyed and must still run, so the
    // click cannot depend on the button staying alive.
    b->onClick.push_back(Call(*counter, "Add"));
    b->onClick.back().argKind = MethodArgKind::Int;
    b->onClick.back().intArg = 2;
    Tap(kCentre);
    EXPECT_EQ(counter->hits, 1);
    EXPECT_EQ(counter->total, 2);
    EXPECT_FALSE(counter->victim);
    Tap(kCentre);
    EXPECT_EQ(counter->hits, 1);
}

TEST_F(ButtonTest, PointerInWindowPixelsIsMappedToTheDrawable) {
    // A high-density screen: the window is half the drawable's pixels.
    GlobalInput().SetWindowSize(540, 960);
    Canvas::SetScreenSize(1080, 1920);
    MakeButton(*canvas, "A", Vec2(540, 960), *counter, Vec2(100, 100));
    // The pointer is scaled by 2, from 540 x 960 to 1080 x 1920, so (270, 480) lands on the
    // button's centre; (540, 960) becomes (1080, 1920), far outside its 100-pixel box.
    Tap(Vec2(270, 480));
    EXPECT_EQ(counter->hits, 1);
    Tap(Vec2(540, 960));  // would hit it if it were taken as drawable pixels
    EXPECT_EQ(counter->hits, 1);
}

}  // namespace
}  // namespace ff::test
