/*
 * Drives two local advert networks frame by frame and checks what they put on screen and which
 * callbacks they send. Network A gives an id for a loaded advert and Show opens a panel for it;
 * network B works by unit name and answers through a listener object. Time moves when a test calls
 * Frames, with about 60 frames to a second, so a test starts an action, steps the frames and
 * compares the recorded strings. Panels open and close at once, but a few frames are stepped
 * before the events that follow are read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/TestSupport.h"
#include "engine/adverts/AdScreens.h"
#include "engine/adverts/LocalAdNetworkA.h"
#include "engine/adverts/LocalAdNetworkB.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace ff {
namespace {

class AdNetworkTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Canvas::SetScreenSize(1080, 1920);
        // The frame counts in the tests depend on these times: a load takes about 30 frames, an
        // interstitial can be closed after 60 and a rewarded advert is watched after 120. Networks
        // take the settings in their constructor, so a test changes a value before it builds one.
        settings.loadSeconds = 0.5;
        settings.interstitialSeconds = 1.0;
        settings.rewardedSeconds = 2.0;
    }
    // Loads an advert of `format` and waits for it; returns it with its events recorded in `events`.
    AdId Loaded(LocalAdNetworkA& a, AdFormat format, bool personalised = false) {
        AdId got;
        a.Load(format, "unit", AdRequest{personalised}, [&](AdId ad, std::optional<std::string> error) {
            // GoogleTest evaluates the streamed `*error` only when the check fails, which is when
            // the optional holds a message.
            EXPECT_FALSE(error) << *error;
            got = ad;
        });
        // The callback writes to the local `got`, so the load must end before this returns: 35
        // frames cover the 30 it takes. A failed load leaves the id empty and no events are
        // attached.
        Frames(35);
        if (got) a.SetEvents(got, Recorder());
        return got;
    }
    // The callbacks write into the fixture's list, which works because the networks are locals of
    // the test bodies and end before the fixture does.
    FullScreenAdEvents Recorder() {
        FullScreenAdEvents e;
        e.paid = [this](AdValue v) {
            events.push_back("paid " + std::to_string(v.micros) + " " + v.currencyCode);
        };
        e.impression = [this] { events.push_back("impression"); };
        e.clicked = [this] { events.push_back("clicked"); };
        e.opened = [this] { events.push_back("opened"); };
        e.closed = [this] { events.push_back("closed"); };
        e.failedToOpen = [this](const std::string& why) { events.push_back("failed: " + why); };
        return e;
    }

    LocalAdSettings settings = LocalAdSettings::Defaults();
    std::vector<std::string> events;
};

TEST_F(AdNetworkTest, LoadsFinishAfterTheirDelayAndFillAsTheSettingSays) {
    LocalAdNetworkA a(settings);
    int done = 0;
    a.Load(AdFormat::Interstitial, "unit", AdRequest{true}, [&](AdId ad, std::optional<std::string> error) {
        EXPECT_TRUE(ad);
        EXPECT_FALSE(error);
        ++done;
    });
    EXPECT_TRUE(a.lastRequestPersonalised());
    // Just under the half second: 29 frames leave the load open, and 2 more make 31, past the 30
    // it needs.
    Frames(29);
    EXPECT_EQ(done, 0);
    Frames(2);
    EXPECT_EQ(done, 1);

    settings.fill = 0.0;
    LocalAdNetworkA empty(settings);
    std::optional<std::string> error;
    empty.Load(AdFormat::Rewarded, "unit", {}, [&](AdId ad, std::optional<std::string> e) {
        EXPECT_FALSE(ad);
        error = e;
    });
    Frames(35);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("No fill"), std::string::npos);

    // Half the loads fill, the same ones for the same seed.
    auto draws = [&](uint64_t seed) {
        LocalAdSettings half = settings;
        half.fill = 0.5;
        half.seed = seed;
        LocalAdNetworkA net(half);
        std::string pattern;
        // Sixteen loads run side by side and each adds its digit as it ends, so equal patterns
        // mean the same order as well as the same number filled. They must all end before
        // `pattern` and `net` go out of scope.
        for (int i = 0; i < 16; ++i)
            net.Load(AdFormat::Interstitial, "unit", {}, [&](AdId ad, auto) { pattern += ad ? '1' : '0'; });
        Frames(35);
        return pattern;
    };
    std::string first = draws(7);
    EXPECT_EQ(first, draws(7));
    EXPECT_NE(first.find('1'), std::string::npos);
    EXPECT_NE(first.find('0'), std::string::npos);
}

TEST_F(AdNetworkTest, AnInterstitialIsAPanelAboveTheScenesThatClosesOnlyOnceItsTimeIsUp) {
    LocalAdNetworkA a(settings);
    AdId ad = Loaded(a, AdFormat::Interstitial);
    ASSERT_TRUE(a.CanShowAd(ad));
    a.Show(ad);
    AdPanel* panel = a.PanelOf(ad);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(FullScreenAdOpen());
    // Once shown, the id is no longer offered for showing, although its panel is still open.
    EXPECT_FALSE(a.CanShowAd(ad));
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid 2400 USD"}));
    // The scene change that follows an interstitial does not take it away.
    scene = &Engine::Get().SetActiveScene(std::make_unique<Scene>("Next", 2));
    ASSERT_EQ(a.PanelOf(ad), panel);
    // The game under it stands still while it is up.
    EXPECT_TRUE(Engine::Get().paused());
    // The close button counts down; a tap before it can close is answered and changes nothing else.
    auto closeLabel = [&] {
        return panel->gameObject().transform().Find("Close/Label")->gameObject().GetComponent<Text>()->text;
    };
    // About 0.95 s is left after 3 frames, and the label rounds it up to 1.
    EXPECT_EQ(closeLabel(), "1");
    EXPECT_TRUE(panel->hint().empty());
    panel->Close();
    EXPECT_EQ(panel->earlyTaps(), 1);
    EXPECT_EQ(panel->hint(), "You can close this advert in 1 second");
    Frames(2);
    EXPECT_TRUE(FullScreenAdOpen());
    panel->ClickCard();
    Frames(60);
    EXPECT_EQ(closeLabel(), "X");
    EXPECT_TRUE(panel->hint().empty());
    panel->Close();
    EXPECT_FALSE(FullScreenAdOpen());
    EXPECT_FALSE(Engine::Get().paused());
    Frames(2);
    EXPECT_EQ(events.back(), "closed");
    EXPECT_EQ(events[events.size() - 2], "clicked");
    EXPECT_EQ(a.PanelOf(ad), nullptr);
}

TEST_F(AdNetworkTest, OneFullScreenAdvertAtATimeAndADestroyedOneSaysNothingMore) {
    LocalAdNetworkA a(settings);
    AdId first = Loaded(a, AdFormat::Interstitial);
    AdId second = Loaded(a, AdFormat::Interstitial);
    a.Show(first);
    a.Show(second);
    Frames(2);
    EXPECT_EQ(events[0], "opened");
    // The refused show is reported as a failure but does not use up the second advert, which can
    // still be shown.
    EXPECT_EQ(events[1], "failed: Another advert is on screen");
    EXPECT_TRUE(a.CanShowAd(second));
    events.clear();
    // Destroying the open advert takes its panel away at once. The list was emptied just before,
    // and 120 frames are twice the interstitial's time, so a late event would be caught.
    a.Destroy(first);
    EXPECT_FALSE(FullScreenAdOpen());
    Frames(120);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(a.liveAdverts(), 1u);
}

TEST_F(AdNetworkTest, ARewardedAdvertPaysOnlyWhenWatchedToTheEnd) {
    for (bool watch : {false, true}) {
        LocalAdNetworkA a(settings);
        AdId ad = Loaded(a, AdFormat::Rewarded);
        int rewards = 0;
        a.Show(ad, [&](AdReward r) {
            EXPECT_EQ(r.amount, 10.0);
            ++rewards;
        });
        Frames(60);
        if (!watch) a.PanelOf(ad)->Close();  // skipped after a second of two
        // 160 frames in all, past the full 120: a skipped advert has had time to pay late and must
        // not, while a watched one pays before it is closed.
        Frames(100);
        EXPECT_EQ(rewards, watch ? 1 : 0);
        if (watch) {
            EXPECT_TRUE(a.PanelOf(ad)->watched());
            a.PanelOf(ad)->Close();
            Frames(2);
        }
        EXPECT_EQ(events.back(), "closed");
        // Checked again after Close, because closing a watched advert must not pay a second time.
        EXPECT_EQ(rewards, watch ? 1 : 0);
        events.clear();
    }
}

TEST_F(AdNetworkTest, HeadlessAdvertsCloseByThemselvesWhenTheirTimeIsUp) {
    settings.autoClose = true;
    LocalAdNetworkA a(settings);
    AdId ad = Loaded(a, AdFormat::Rewarded);
    int rewards = 0;
    a.Show(ad, [&](AdReward) { ++rewards; });
    // The time is up at 120 frames: at 118 the panel is still open, and at 124 it has gone without
    // a call to Close.
    Frames(118);
    EXPECT_TRUE(FullScreenAdOpen());
    Frames(6);
    EXPECT_FALSE(FullScreenAdOpen());
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(events.back(), "closed");
}

TEST_F(AdNetworkTest, ABannerShowsAtItsPositionHidesAndOutlivesTheScene) {
    LocalAdNetworkA a(settings);
    BannerId banner = a.CreateBanner("unit", BannerSize::Banner, AdPosition::Bottom);
    BannerEvents e;
    e.loaded = [this] { events.push_back("loaded"); };
    e.impression = [this] { events.push_back("impression"); };
    e.paid = [this](AdValue v) { events.push_back("paid " + std::to_string(v.micros)); };
    e.clicked = [this] { events.push_back("clicked"); };
    a.SetBannerEvents(banner, e);
    a.LoadBanner(banner, {});
    EXPECT_EQ(a.BannerOnScreen(banner), nullptr);
    Frames(35);
    AdBannerStrip* strip = a.BannerOnScreen(banner);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "impression", "paid 300"}));
    // The strip's own rect: bottom centre of the screen.
    Frames(1);
    // Half of the 1080 width and 90 up from the bottom edge. The second ray, at y = 1000 near
    // mid-screen, must hit nothing, so the strip leaves the middle free.
    Image* back = UiSystem::Get().Raycast({540, 90});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Canvas::RootCanvasOf(back->gameObject()), strip->GetComponent<Canvas>());
    EXPECT_EQ(UiSystem::Get().Raycast({540, 1000}), nullptr);
    scene = &Engine::Get().SetActiveScene(std::make_unique<Scene>("Next", 2));
    EXPECT_EQ(a.BannerOnScreen(banner), strip);
    strip->Click();
    Frames(2);
    EXPECT_EQ(events.back(), "clicked");
    a.HideBanner(banner);
    EXPECT_EQ(a.BannerOnScreen(banner), nullptr);
    a.ShowBanner(banner);
    // Hiding keeps the strip object: showing the banner again gives back the same pointer without
    // another load.
    EXPECT_EQ(a.BannerOnScreen(banner), strip);
    a.DestroyBanner(banner);
    Frames(1);
    EXPECT_EQ(a.BannerOnScreen(banner), nullptr);
    EXPECT_EQ(a.BannerResponseInfo(banner), "no banner");
}

// Turns each callback into one short string, so a test can compare a whole sequence at once. Error
// codes go in by name and the completion state as its number; the message texts are left out.
class RecordingListener : public NetworkBListener {
public:
    void OnInitializationComplete() override { seen.push_back("ready"); }
    void OnInitializationFailed(const std::string&) override { seen.push_back("init failed"); }
    void OnNetworkBAdLoaded(const std::string& unit) override { seen.push_back("loaded " + unit); }
    void OnNetworkBFailedToLoad(const std::string& unit, NetworkBLoadError e, const std::string&) override {
        seen.push_back("load failed " + unit + " " + std::string(NetworkBLoadErrorName(e)));
    }
    void OnNetworkBShowStart(const std::string& unit) override { seen.push_back("start " + unit); }
    void OnNetworkBShowClick(const std::string& unit) override { seen.push_back("click " + unit); }
    void OnNetworkBShowComplete(const std::string& unit, NetworkBCompletion state) override {
        seen.push_back("complete " + unit + " " + std::to_string(static_cast<int>(state)));
    }
    void OnNetworkBShowFailure(const std::string& unit, NetworkBShowError e, const std::string&) override {
        seen.push_back("show failed " + unit + " " + std::string(NetworkBShowErrorName(e)));
    }
    std::vector<std::string> seen;
};

TEST_F(AdNetworkTest, NetworkBLoadsAndShowsUnitsAndReportsHowTheyEnded) {
    LocalAdNetworkB b(settings);
    RecordingListener l;
    b.Load("Interstitial_Android", false, &l);
    Frames(2);
    EXPECT_EQ(l.seen.back(), "load failed Interstitial_Android NOT_INITIALIZED");
    b.Initialize("game", true, &l);
    b.Initialize("game", true, &l);  // again: nothing starts twice
    EXPECT_EQ(b.initializations(), 2);
    b.Show("Interstitial_Android", &l);
    Frames(2);
    EXPECT_EQ(l.seen.back(), "show failed Interstitial_Android NOT_READY");
    b.Load("Interstitial_Android", true, &l);
    b.Load("Rewarded_Android", true, &l);
    Frames(35);
    EXPECT_TRUE(b.IsLoaded("Interstitial_Android"));
    l.seen.clear();
    b.Show("Interstitial_Android", &l);
    EXPECT_FALSE(b.IsLoaded("Interstitial_Android"));  // used up by the show
    // 70 frames are past the 60 an interstitial needs, so closing it reports state 1. The rewarded
    // unit below is closed at 30 of its 120 frames and reports 0.
    Frames(70);
    b.panel()->Close();
    Frames(2);
    EXPECT_EQ(l.seen,
              (std::vector<std::string>{"start Interstitial_Android", "complete Interstitial_Android 1"}));
    l.seen.clear();
    b.Show("Rewarded_Android", &l);
    ASSERT_EQ(b.panel()->card().kind, FullScreenAdCard::Kind::Rewarded);
    Frames(30);
    b.panel()->Close();  // skipped
    Frames(2);
    EXPECT_EQ(l.seen, (std::vector<std::string>{"start Rewarded_Android", "complete Rewarded_Android 0"}));
}

TEST_F(AdNetworkTest, AForgottenListenerHearsNothingThatWasQueuedForIt) {
    LocalAdNetworkB b(settings);
    auto l = std::make_unique<RecordingListener>();
    b.Initialize("game", false, l.get());
    b.Load("Interstitial_Android", false, l.get());
    // Forgotten before a frame has passed, with the load still running. The listener object is
    // kept so that its list can be read at the end, after 40 frames have covered the 30 of the
    // load.
    b.Forget(l.get());
    Frames(40);
    EXPECT_TRUE(l->seen.empty());
}

TEST_F(AdNetworkTest, WhileAFullScreenAdvertIsOpenItsButtonsTakeThePressesAndTheGameSeesNone) {
    LocalAdNetworkA a(settings);
    AdId ad = Loaded(a, AdFormat::Interstitial);
    InputState device;
    // Half the canvas in each direction, so canvas units are divided by 2 to give pointer
    // positions: the button at (980, 1820) is pressed at (490, 910).
    device.SetWindowSize(540, 960);
    device.PointerPressed(270, 300);
    EXPECT_TRUE(RouteAdInput(device).PointerDown());  // no advert: as it is
    device.PointerReleased(270, 300);
    a.Show(ad);
    Frames(70);  // the close button is up after a second
    // The close button: top right, 100 units in from each edge of the 1080 x 1920 canvas.
    const float x = (1080 - 100) / 2.0f, y = (1920 - 100) / 2.0f;
    device.BeginFrame();
    device.PointerPressed(x, y);
    InputState seen = RouteAdInput(device);
    // The game's copy of the input loses the press but keeps the pointer position.
    EXPECT_FALSE(seen.PointerHeld());
    EXPECT_FALSE(seen.PointerDown());
    EXPECT_EQ(seen.PointerPosition(), glm::vec2(x, y));
    EXPECT_TRUE(FullScreenAdOpen());
    device.BeginFrame();
    device.PointerReleased(x, y);
    seen = RouteAdInput(device);
    EXPECT_FALSE(seen.PointerUp());
    // The press left the advert open; the release closes it inside RouteAdInput. That same release
    // is still hidden from the game, though the advert is closed when the call returns.
    EXPECT_FALSE(FullScreenAdOpen());
    Frames(2);
    EXPECT_EQ(events.back(), "closed");
}

}  // namespace
}  // namespace ff
