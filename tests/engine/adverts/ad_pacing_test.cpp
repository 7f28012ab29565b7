// The local networks' frequency cap: no interstitial in a new install's first minutes of play, none
// within the interval of the last one, counted across both networks and across runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../core/TestSupport.h"
#include "engine/adverts/AdScreens.h"
#include "engine/adverts/LocalAdNetworkA.h"
#include "engine/adverts/LocalAdNetworkB.h"
#include "engine/adverts/LocalAdPacing.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

// Short limits, 10 s of grace and a 5 s interval, let a test cross the cap by running frames.
class AdPacingTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Canvas::SetScreenSize(1080, 1920);
        // The process id and the test's name keep parallel processes and neighbouring tests from
        // reading each other's play time.
        folder =
            fs::temp_directory_path() / ("fortfall-pacing-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        pacing.graceSeconds = 10.0;
        pacing.intervalSeconds = 5.0;
        pacing.file = (folder / "advertpacing.txt").string();
        ads.loadSeconds = 0.1;
        ads.interstitialSeconds = 1.0;
        ads.autoClose = true;
    }
    void TearDown() override {
        EngineTest::TearDown();
        fs::remove_all(folder);
    }
    // Turns seconds into whole frames at 60 a second. Adding 0.5 rounds, so a product that lands
    // just under a whole number loses no frame: 9.9 s gives 594 frames and 0.1 s gives 6, together
    // the 600 of a 10 s grace.
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

    fs::path folder;
    AdPacingSettings pacing;
    LocalAdSettings ads;
};

TEST_F(AdPacingTest, TheGraceThenTheIntervalSayWhenTheNextInterstitialMayShow) {
    LocalAdPacing p(pacing);
    std::string why;
    EXPECT_FALSE(p.AllowsInterstitial(&why));
    EXPECT_EQ(why, "frequency cap: no interstitial in the first 10 s of play, the next in 10 s");
    Seconds(9.9);
    EXPECT_FALSE(p.AllowsInterstitial());
    Seconds(0.1);
    EXPECT_TRUE(p.AllowsInterstitial());
    // The interval runs from this call, at 10 s of play. Two seconds on, 3 of the 5 are left, and
    // at 15 s the next may show.
    p.NoteInterstitialShown();
    Seconds(2.0);
    EXPECT_FALSE(p.AllowsInterstitial(&why));
    EXPECT_EQ(why, "frequency cap: one interstitial per 5 s, the next in 3 s");
    Seconds(3.0);
    EXPECT_TRUE(p.AllowsInterstitial());
    // Nothing capped at all.
    AdPacingSettings open = pacing;
    open.graceSeconds = open.intervalSeconds = 0.0;
    open.file.clear();
    LocalAdPacing free(open);
    EXPECT_TRUE(free.AllowsInterstitial());
    free.NoteInterstitialShown();
    EXPECT_TRUE(free.AllowsInterstitial());
}

TEST_F(AdPacingTest, PlayTimeAndTheLastInterstitialSurviveARestartAndADamagedFileCostsOnlyTheCount) {
    {
        LocalAdPacing first(pacing);
        Seconds(12.0);
        ASSERT_TRUE(first.AllowsInterstitial());
        first.NoteInterstitialShown();
        Seconds(1.0);
        first.AllowsInterstitial();  // a request writes the play time that has passed
    }
    Engine::Get().Shutdown();  // a new run: the app's clock starts again at 0
    // The fixture's pointer has to follow, since the scene it named belonged to the engine that
    // was just shut down.
    scene = &Engine::Get().SetActiveScene(std::make_unique<Scene>("Again", 1));
    LocalAdPacing second(pacing);
    // 12 s before the advert and 1 s after it, taken from the file because the new run's clock
    // knows nothing of them.
    EXPECT_NEAR(second.playSeconds(), 13.0, 1e-3);
    EXPECT_NEAR(second.lastInterstitialAt(), 12.0, 1e-3);
    EXPECT_FALSE(second.AllowsInterstitial());  // still inside the interval of the last run's advert
    // The advert showed at 12 s and play resumed at 13 s, so 4 more seconds complete the interval
    // of 5.
    Seconds(4.0);
    EXPECT_TRUE(second.AllowsInterstitial());

    // Not a number, a last advert later than the play time (9 after 5), a negative time and an
    // absurdly large one. Each file is refused whole: the 5 that could be read is not kept either.
    for (const char* damaged : {"playSeconds banana\n", "playSeconds 5\nlastInterstitial 9\n",
                                "playSeconds -3\n", "playSeconds 1e300\nlastInterstitial -1\n"}) {
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before the constructor reads it.
        std::ofstream(pacing.file) << damaged;
        LogCapture log;
        LocalAdPacing p(pacing);
        EXPECT_EQ(log.Errors().size(), 1u) << damaged;
        EXPECT_NEAR(p.playSeconds(), 0.0, 1e-9) << damaged;
        EXPECT_FALSE(p.AllowsInterstitial()) << damaged;  // as for a new install
    }
}

TEST_F(AdPacingTest, AFolderThatCannotBeWrittenIsOneLineAndTheRunKeepsItsCount) {
    AdPacingSettings nowhere = pacing;
    nowhere.file = (folder / "missing" / "advertpacing.txt").string();
    LogCapture log;
    LocalAdPacing p(nowhere);
    Seconds(11.0);
    EXPECT_TRUE(p.AllowsInterstitial());
    p.NoteInterstitialShown();
    Seconds(1.0);
    EXPECT_FALSE(p.AllowsInterstitial());
    // The questions and the shown advert all fall within this capture, yet together they may log
    // only one error. The refusal above comes from the count in memory.
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(AdPacingTest, BothNetworksShareOneCapAndRewardedAdvertsAreNeverCapped) {
    // Both networks hold the same object, so an advert noted by one counts against the other.
    auto shared = std::make_shared<LocalAdPacing>(pacing);
    LocalAdNetworkA a(ads, shared);
    LocalAdNetworkB b(ads, shared);
    AdId interstitial, rewarded;
    a.Load(AdFormat::Interstitial, "unit", {}, [&](AdId ad, auto) { interstitial = ad; });
    a.Load(AdFormat::Rewarded, "unit", {}, [&](AdId ad, auto) { rewarded = ad; });
    struct Listener : NetworkBListener {
        void OnInitializationComplete() override {}
        void OnInitializationFailed(const std::string&) override {}
        void OnNetworkBAdLoaded(const std::string&) override {}
        void OnNetworkBFailedToLoad(const std::string&, NetworkBLoadError, const std::string&) override {}
        void OnNetworkBShowStart(const std::string& unit) override { started.push_back(unit); }
        void OnNetworkBShowClick(const std::string&) override {}
        void OnNetworkBShowComplete(const std::string&, NetworkBCompletion) override {}
        void OnNetworkBShowFailure(const std::string&, NetworkBShowError e, const std::string& why) override {
            failures.push_back(std::string(NetworkBShowErrorName(e)) + ": " + why);
        }
        std::vector<std::string> started, failures;
    } listener;
    b.Initialize("game", true, &listener);
    b.Load("Interstitial_Android", false, &listener);
    b.Load("Rewarded_Android", false, &listener);
    // Ten frames are about 0.17 s, enough for the 0.1 s load time set in the fixture.
    Frames(10);
    ASSERT_TRUE(interstitial && rewarded && b.IsLoaded("Interstitial_Android"));

    // In the grace: network A has no interstitial to show, network B is not ready; rewarded ones show.
    EXPECT_FALSE(a.CanShowAd(interstitial));
    EXPECT_TRUE(a.CanShowAd(rewarded));
    b.Show("Interstitial_Android", &listener);
    Frames(2);
    ASSERT_EQ(listener.failures.size(), 1u);
    // Only the start of the text is compared, which leaves the seconds still to wait out of the
    // check.
    EXPECT_EQ(listener.failures[0].rfind("NOT_READY: frequency cap", 0), 0u) << listener.failures[0];
    b.Show("Rewarded_Android", &listener);
    EXPECT_TRUE(FullScreenAdOpen());
    Seconds(6.0);  // watched and closed by itself
    ASSERT_FALSE(FullScreenAdOpen());

    // The 12 frames spent loading and being refused, the 6 s above and these 5 s make 11.2 s, over
    // the grace of 10.
    Seconds(5.0);  // past the grace
    ASSERT_TRUE(a.CanShowAd(interstitial));
    a.Show(interstitial);
    EXPECT_TRUE(FullScreenAdOpen());
    // The interstitial closes itself after 1 s, so what stops network B next is the interval and
    // not an advert still open.
    Seconds(2.0);
    // One interstitial seen: the other network's waits out the interval too.
    b.Show("Interstitial_Android", &listener);
    Frames(2);
    EXPECT_EQ(listener.failures.size(), 2u);
    Seconds(4.0);
    b.Show("Interstitial_Android", &listener);
    EXPECT_TRUE(FullScreenAdOpen());
    Frames(2);
    // A refused show reports no start, and network A's advert does not go through this listener,
    // so two entries remain.
    EXPECT_EQ(listener.started, (std::vector<std::string>{"Rewarded_Android", "Interstitial_Android"}));
}

}  // namespace
}  // namespace ff
