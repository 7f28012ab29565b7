// The advert manager over the two local networks: unit choice, the priority and fall-back of
// interstitials, rewarded payouts, banners, and what it guards against (a reward paid twice or for an
// advert not watched, two adverts at once, the advert on screen reloaded under the player).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/adverts/AdScreens.h"
#include "engine/adverts/LocalAdNetworkA.h"
#include "engine/adverts/LocalAdNetworkB.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Canvas.h"
#include "game/services/AdvertStats.h"
#include "game/services/MyAdsManager.h"

namespace fortfall {
namespace {

// The time the manager is told it is. Running frames does not move it, so a test moves it by hand
// and can compare expiry times exactly.
MyAdsManager::Clock::time_point g_now{};
// The memory in MB reported to the manager. SetUp does not reset it, so a value set by one test
// carries over to the next ones in the same run.
int g_memory = 4096;

class AdsManagerTest : public ::testing::Test {
protected:
    // Also called by hand inside tests, after TearDown, to start again within one test body. The
    // engine goes down first so that nothing from an earlier scene is running while the store and
    // the hooks are replaced.
    void SetUp() override {
        ff::Engine::Get().Shutdown();
        ff::Prefs::Install(&prefs);
        ff::Canvas::SetScreenSize(1080, 1920);
        ff::InstallConsent(nullptr);
        MyAdsManager::onRewardedVideoCompleteEvent = nullptr;
        MyAdsManager::systemMemoryMB = [] { return g_memory; };
        MyAdsManager::now = [] { return g_now; };
        // Starts well away from the clock's epoch, so a time point left at its default reads as
        // 1000 hours ago. Setting it here also undoes any jump a test made.
        g_now = MyAdsManager::Clock::time_point{} + std::chrono::hours(1000);
        AdvertStats::Reset();
    }
    // The engine shuts down while the store, networks and hooks are still installed, since the
    // scene's objects may use them as they go. The store must be uninstalled before the fixture
    // that owns it is destroyed.
    void TearDown() override {
        ff::Engine::Get().Shutdown();
        ff::Prefs::Install(nullptr);
        ff::InstallNetworkA(nullptr);
        ff::InstallNetworkB(nullptr);
        ff::InstallConsent(nullptr);
        MyAdsManager::systemMemoryMB = nullptr;
        MyAdsManager::now = nullptr;
        MyAdsManager::onRewardedVideoCompleteEvent = nullptr;
        ff::Log::SetEnabled(true);  // live mode switches the log off for the rest of a run
    }

    // Fresh networks and a battle scene with the manager; `fillA` / `fillB` 0 makes every load fail.
    void Start(AdPriority priority = AdPriority::NetworkAFirst, double fillA = 1.0, double fillB = 1.0,
               AdType type = AdType::TestAds) {
        // Needs a preceding SetUp, which installs the store and hooks. Both networks share these
        // times and differ only in their fill. At 60 frames a second a load takes 30 frames, an
        // interstitial 60 and a rewarded advert 120.
        ff::LocalAdSettings s;
        s.loadSeconds = 0.5;
        s.interstitialSeconds = 1.0;
        s.rewardedSeconds = 2.0;
        s.fill = fillA;
        auto a = std::make_unique<ff::LocalAdNetworkA>(s);
        s.fill = fillB;
        auto b = std::make_unique<ff::LocalAdNetworkB>(s);
        // Borrowed pointers, taken before the moves below empty the owners. They are good until
        // TearDown installs null networks.
        networkA = a.get();
        networkB = b.get();
        ff::InstallNetworkA(std::move(a));
        ff::InstallNetworkB(std::move(b));
        auto scene = std::make_unique<ff::Scene>("Battle", 1);
        ff::GameObject* managers = scene->CreateGameObject("Managers");
        // Placed under a parent on purpose: the test of surviving scene loads checks that the
        // manager has left it.
        ff::GameObject* ads = scene->CreateGameObject("Ads", &managers->transform());
        manager = ads->AddComponent<MyAdsManager>();
        // The settings are filled in before the scene becomes active, so the manager already has
        // them when it starts running.
        manager->adType = type;
        manager->adPriority = priority;
        manager->twoGbBannerId = "banner-light";
        manager->aboveTwoGbBannerId = "banner";
        manager->twoGbInterstitialId = "interstitial-light";
        manager->aboveTwoGbInterstitialId = "interstitial";
        manager->networkARewardedId = "rewarded";
        manager->networkAAppOpenId = "app-open";
        manager->networkARectBannerId = "rect";
        manager->networkBGameId = "game";
        ff::Engine::Get().SetActiveScene(std::move(scene));
    }
    // Advances the engine but not g_now. The 160 frames of LoadEverything are about 2.67 s, just
    // past the 2.5 s that the delay and one load need together.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ff::Engine::Get().Tick(1.0 / 60.0);
    }
    // LoadAllAds runs 2 s in; its loads take 0.5 s.
    void LoadEverything() { Frames(160); }
    // The manager's lines since `from`, of those that say which way an interstitial went.
    std::vector<std::string> Steps(size_t from) const {
        // Whole lines are compared, because a search for "1" or "2" would also match unrelated
        // lines that contain a digit. In the table of cases below, "1" and "2" name the network
        // tried first, ".1" means it had an advert and ".2" that the other one was turned to.
        std::vector<std::string> out;
        for (size_t i = from; i < log.Lines().size(); ++i) {
            const std::string& l = log.Lines()[i];
            if (l == "1" || l == "1.1" || l == "1.2" || l == "2" || l == "2.1" || l == "2.2" ||
                l == "Showing interstitial ad." || l == "Loading interstitial ad.")
                out.push_back(l);
        }
        return out;
    }
    // Looked up afresh on each call, as the panel changes when an advert opens or closes; null
    // when none is open.
    ff::AdPanel* Panel() const { return ff::OpenFullScreenAd(); }

    ff::MemoryPreferenceStore prefs;
    // Like the store above, this belongs to the fixture and not to SetUp, so lines pile up when a
    // test repeats TearDown and SetUp. Such tests note the line count first and read from there.
    ff::LogCapture log;
    ff::LocalAdNetworkA* networkA = nullptr;
    ff::LocalAdNetworkB* networkB = nullptr;
    MyAdsManager* manager = nullptr;
};

// The limit is inclusive: 2048 MB still gets the light units and 2049 MB the full ones. SetAdIds
// is called directly, so no frames are needed.
TEST_F(AdsManagerTest, LiveUnitsFollowTheDeviceMemoryAndTestModeUsesTheNetworksTestUnits) {
    struct Case {
        int memory;
        const char* interstitial;
        const char* banner;
    };
    for (const Case& c :
         {Case{2048, "interstitial-light", "banner-light"}, Case{2049, "interstitial", "banner"},
          Case{1024, "interstitial-light", "banner-light"}}) {
        g_memory = c.memory;
        Start(AdPriority::NetworkAFirst, 1, 1, AdType::LiveAds);
        manager->SetAdIds();
        EXPECT_EQ(manager->networkAInterstitialId, c.interstitial) << c.memory;
        EXPECT_EQ(manager->networkABannerId, c.banner) << c.memory;
        EXPECT_EQ(manager->networkARectBannerId, "rect");
        // Each round ends with a clean restart, so the next Start, including the test-mode one
        // after the loop, does not inherit the live manager or a log that is switched off.
        TearDown();
        SetUp();
    }
    // Memory is still 1024 here, yet the light units are not chosen: test mode replaces every id
    // that Start filled in. The rectangular banner shares the ordinary banner's test unit.
    Start();
    manager->SetAdIds();
    EXPECT_EQ(manager->networkAInterstitialId, ff::AdNetworkA::TestInterstitialUnit);
    EXPECT_EQ(manager->networkABannerId, ff::AdNetworkA::TestBannerUnit);
    EXPECT_EQ(manager->networkARectBannerId, ff::AdNetworkA::TestBannerUnit);
    EXPECT_EQ(manager->networkARewardedId, ff::AdNetworkA::TestRewardedUnit);
    EXPECT_EQ(manager->networkAAppOpenId, ff::AdNetworkA::TestAppOpenUnit);
    EXPECT_FALSE(manager->quiet());
}

TEST_F(AdsManagerTest, LiveModeSwitchesTheLogOffForTheRestOfTheRunButErrorsStay) {
    Start(AdPriority::NetworkAFirst, 0.0, 1.0, AdType::LiveAds);
    LoadEverything();
    EXPECT_FALSE(ff::Log::Enabled());
    // Counted once the log is already off, so neither the manager's steps nor the direct Info call
    // below may add a line. That call shows the switch covers the whole log and not just the
    // manager.
    size_t before = log.Lines().size();
    manager->ShowInterstitialAds();
    Frames(200);
    ff::Log::Info("Agent Loaded");
    EXPECT_EQ(log.Lines().size(), before);
    // Network A has no fill, so its load must fail. A match at position 0 tests only the start of
    // the message and leaves its ending free.
    EXPECT_TRUE(std::any_of(log.Errors().begin(), log.Errors().end(), [](const std::string& e) {
        return e.rfind("Interstitial ad failed to load an ad with error : No fill", 0) == 0;
    }));
    // Test units keep the log.
    TearDown();
    SetUp();
    Start();
    LoadEverything();
    EXPECT_TRUE(ff::Log::Enabled());
}

TEST_F(AdsManagerTest, InterstitialsTryTheFirstNetworkAndFallBackToTheOther) {
    struct Case {
        const char* what;
        AdPriority priority;
        double fillA, fillB;
        std::vector<std::string> steps;
        const char* shownBy;  // "network A", "network B" or "" for none
    };
    // When A is first but has nothing, the manager starts another load for A as well as turning to
    // B, hence the "Loading" line after "1.2" even when B shows its advert.
    const std::vector<Case> cases = {
        {"A first, A loaded",
         AdPriority::NetworkAFirst,
         1,
         1,
         {"1", "1.1", "Showing interstitial ad."},
         "network A"},
        {"A first, only B loaded",
         AdPriority::NetworkAFirst,
         0,
         1,
         {"1", "1.2", "Loading interstitial ad."},
         "network B"},
        {"A first, nothing loaded",
         AdPriority::NetworkAFirst,
         0,
         0,
         {"1", "1.2", "Loading interstitial ad."},
         ""},
        {"B first, B loaded", AdPriority::NetworkBFirst, 1, 1, {"2", "2.1"}, "network B"},
        // B's availability is whether the unit has loaded, so the fall-back to A happens.
        {"B first, only A loaded",
         AdPriority::NetworkBFirst,
         1,
         0,
         {"2", "2.2", "Showing interstitial ad."},
         "network A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework has already run SetUp, so each case first closes the previous round.
        // The framework's own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
        Start(c.priority, c.fillA, c.fillB);
        LoadEverything();
        size_t from = log.Lines().size();
        manager->ShowInterstitialAds();
        // Checked before any frame runs: the choice of network is made within the call itself.
        EXPECT_EQ(Steps(from), c.steps);
        Frames(2);
        ASSERT_EQ(Panel() != nullptr, *c.shownBy != '\0');
        if (Panel()) {
            EXPECT_EQ(Panel()->card().source, c.shownBy);
        }
        EXPECT_EQ(AdvertStats::shown, *c.shownBy ? 1 : 0);
    }
}

TEST_F(AdsManagerTest, ADoubleTapShowsOneInterstitialAndTheNextOneLoadsAfterTheClose) {
    Start();
    LoadEverything();
    ff::AdId first = manager->interstitialAd();
    manager->ShowInterstitialAds();
    // The second call comes before any frame, so it must be turned away by the state the first one
    // left.
    manager->ShowInterstitialAds();
    Frames(3);
    EXPECT_EQ(AdvertStats::shown, 1);
    // The paid event came while it was on screen: the advert is still the one held and still up.
    EXPECT_TRUE(log.Contains("Interstitial ad paid 2400 USD."));
    EXPECT_EQ(manager->interstitialAd(), first);
    EXPECT_FALSE(log.Contains("Destroying interstitial ad."));
    ASSERT_NE(Panel(), nullptr);
    // 60 frames are the full second the interstitial lasts. The 40 after the close, about 0.67 s,
    // leave room for the 0.5 s load of its successor.
    Frames(60);
    Panel()->Close();
    Frames(40);
    EXPECT_TRUE(log.Contains("Destroying interstitial ad."));
    EXPECT_NE(manager->interstitialAd(), first);
    EXPECT_TRUE(networkA->CanShowAd(manager->interstitialAd()));
    EXPECT_FALSE(manager->fullScreenShowing());
}

TEST_F(AdsManagerTest, OnlyTheLastRewardRunsOnceAndOnlyForAnAdvertWatchedToTheEnd) {
    for (AdPriority priority : {AdPriority::NetworkAFirst, AdPriority::NetworkBFirst}) {
        SCOPED_TRACE(priority == AdPriority::NetworkAFirst ? "network A" : "network B");
        TearDown();
        SetUp();
        Start(priority);
        LoadEverything();
        // Callbacks append to this string, so a reward paid twice would read "thirdthird" and a
        // leftover one "secondthird".
        std::string paid;
        manager->ShowRewardedVideo([&] { paid += "first"; });
        manager->ShowRewardedVideo([&] { paid += "second"; });
        ASSERT_NE(Panel(), nullptr);
        // Half a second of the two needed, so closing here counts as skipping. The later 130
        // frames are about 2.17 s, just over the full length.
        Frames(30);
        Panel()->Close();  // skipped: nothing paid, the reward waits
        Frames(40);
        EXPECT_EQ(paid, "");
        EXPECT_TRUE(MyAdsManager::onRewardedVideoCompleteEvent != nullptr);
        // Replaces the reward still waiting from the skipped advert; the 40 frames before it give
        // another advert time to load.
        manager->ShowRewardedVideo([&] { paid += "third"; });
        ASSERT_NE(Panel(), nullptr);
        Frames(130);  // two seconds watched
        ASSERT_NE(Panel(), nullptr);
        Panel()->Close();
        Frames(40);
        EXPECT_EQ(paid, "third");
        EXPECT_FALSE(MyAdsManager::onRewardedVideoCompleteEvent);
        EXPECT_EQ(AdvertStats::rewarded, 1);
    }
}

TEST_F(AdsManagerTest, AnAppOpenAdvertOlderThanItsTimeoutIsNotShown) {
    Start();
    LoadEverything();
    manager->LoadAppOpenAd();
    Frames(40);
    ASSERT_TRUE(manager->appOpenAd());
    EXPECT_EQ(manager->expireTime(), g_now + MyAdsManager::TIMEOUT);
    // One second past the expiry. Returning to the foreground must then show nothing but begin a
    // new load, which the next 40 frames complete. The new advert's expiry counts from the moved
    // clock, so it can be shown.
    g_now += MyAdsManager::TIMEOUT + std::chrono::seconds(1);
    ff::AdId old = manager->appOpenAd();
    manager->OnAppStateChanged(AppState::Foreground);
    EXPECT_TRUE(log.Contains("App State changed to : Foreground"));
    EXPECT_EQ(Panel(), nullptr);
    Frames(40);
    ASSERT_TRUE(manager->appOpenAd());
    EXPECT_NE(manager->appOpenAd(), old);
    manager->ShowAppOpenAd();  // fresh: shown
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->card().kind, ff::FullScreenAdCard::Kind::AppOpen);
}

TEST_F(AdsManagerTest, TheFirstBannerIsCreatedAndLoadedThenShownAndHidden) {
    Start();
    LoadEverything();
    size_t from = log.Lines().size();
    manager->ShowBanner();
    // Only the lines written by this call, with no frame in between, so the exact order of
    // creating and then loading is checked.
    std::vector<std::string> lines(log.Lines().begin() + static_cast<long>(from), log.Lines().end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Creating banner view.", "Banner view created.",
                                               "Loading banner ad."}));
    Frames(40);
    ASSERT_NE(networkA->BannerOnScreen(manager->bannerView()), nullptr);
    EXPECT_EQ(AdvertStats::banners, 1);
    EXPECT_TRUE(log.Contains("Banner view loaded an ad with response : "));
    manager->HideBanner();
    EXPECT_EQ(networkA->BannerOnScreen(manager->bannerView()), nullptr);
    // The banner is back without a frame running, so hiding it kept the loaded advert and no
    // second load was waited for.
    manager->ShowBanner();
    EXPECT_TRUE(log.Contains("Showing banner view."));
    EXPECT_NE(networkA->BannerOnScreen(manager->bannerView()), nullptr);
}

TEST_F(AdsManagerTest, TheFirstManagerOutlivesSceneLoadsAndALaterOneRemovesItself) {
    Start();
    ASSERT_EQ(MyAdsManager::instance, manager);
    EXPECT_EQ(Adverts::instance, manager);
    EXPECT_EQ(manager->transform().parent(), nullptr);  // left the managers' object to survive
    LoadEverything();
    auto next = std::make_unique<ff::Scene>("Battle", 1);
    ff::GameObject* managers = next->CreateGameObject("Managers");
    MyAdsManager* copy = next->CreateGameObject("Ads", &managers->transform())->AddComponent<MyAdsManager>();
    // A reference that reads as empty once its object is gone; the raw pointer could not be tested
    // after the copy removes itself.
    ff::Ref<MyAdsManager> copyRef(copy);
    ff::Engine::Get().SetActiveScene(std::move(next));
    Frames(2);
    EXPECT_FALSE(copyRef);
    EXPECT_EQ(MyAdsManager::instance, manager);
    EXPECT_TRUE(networkB->initialized());
    // Network B has been initialised twice by now, before the direct call below adds another. None
    // of this may discard the interstitial already loaded.
    EXPECT_EQ(networkB->initializations(), 2);
    EXPECT_TRUE(networkA->CanShowAd(manager->interstitialAd()));  // what was loaded is still there
    manager->InitializeAdNetworks();
    manager->ShowInterstitialAds();
    EXPECT_NE(Panel(), nullptr);
}

TEST_F(AdsManagerTest, RequestsCarryTheConsentResult) {
    for (int consent : {0, 1}) {
        TearDown();
        SetUp();
        // Stored after SetUp and before Start, so the first requests already see it. The store
        // outlives the restart, so each round must write its own value.
        prefs.SetInt("Consent", consent);
        Start();
        LoadEverything();
        EXPECT_EQ(networkA->lastRequestPersonalised(), consent == 1);
        EXPECT_EQ(networkB->lastLoadPersonalised(), consent == 1);
        // The comma and space are part of the search, so a word that merely ends in
        // "personalised", such as "non-personalised", does not match.
        EXPECT_EQ(
            networkA->ResponseInfo(manager->interstitialAd()).find(", personalised") != std::string::npos,
            consent == 1);
    }
}

}  // namespace
}  // namespace fortfall
