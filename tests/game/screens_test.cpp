/*
 * Checks what the player sees round a battle: formatted numbers, loading screens, cameras, slow
 * motion, flying icons and the progress display. The tests put the objects they need on the
 * fixture, run the first frame so that the managers start, and count frames at 60 a second to pin
 * the moment at which a delay, fill or fade ends. The stored Loading key links one scene to the
 * next: missing or 0 brings the long screen, 1 the short one, and quitting sets it back to 0.
 * Stored values and screens therefore have to be in place before the first frame.
 */
#include <cmath>
#include <limits>
#include <string>

#include "BattleFixture.h"
#include "engine/tween/TweenComponent.h"
#include "game/ui/NumberFormat.h"

namespace fortfall {
namespace {

TEST(NumberFormatTest, GroupsThousandsAndRoundsToWholeNumbers) {
    struct Case {
        double value;
        const char* want;
    };
    // 999.5 rounds up and gains a group, while 999.49 stays below it. 1e20 and -3e19 lie past the
    // range of a signed 64-bit integer (about 9.2e18), so a plain cast to one could not give these
    // digits. Not-a-number and infinity give 0.
    for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
                          Case{1000000.2, "1,000,000"}, Case{999.5, "1,000"}, Case{999.49, "999"},
                          Case{-1234.4, "-1,234"}, Case{-1000000, "-1,000,000"}, Case{1e20, "100,000,000,000,000,000,000"},
                          Case{-3e19, "-30,000,000,000,000,000,000"}, Case{std::nan(""), "0"},
                          Case{std::numeric_limits<double>::infinity(), "0"}}) {
        EXPECT_EQ(FormatN0(c.value), c.want) << c.value;
    }
}

class ScreensTest : public test::BattleFixture {
protected:
    // The loading screens and totals of the screen manager, as a scene gives them.
    void AddScreens() {
        // The background and the short screen start inactive and both bars start empty, so a test
        // that finds them on or filled knows that the manager did it.
        ui->loadingScreen = Make("LoadingScreen");
        ui->loadingScreen->AddComponent<ff::Image>();
        ui->loadingBg = Make("LoadingBg");
        ui->loadingBg->SetActive(false);
        ui->loadingFillBar = Make("LoadingFill")->AddComponent<ff::Image>();
        ui->loadingFillBar->fillAmount = 0.0f;
        ui->shortLoadingScreen = Make("ShortLoading");
        ui->shortLoadingScreen->SetActive(false);
        ui->shortLoadingFillBar = Make("ShortFill")->AddComponent<ff::Image>();
        ui->shortLoadingFillBar->fillAmount = 0.0f;
        ui->totalCoinText = Make("TotalCoins")->AddComponent<ff::Text>();
        ui->totalDiamondText = Make("TotalDiamonds")->AddComponent<ff::Text>();
    }
    float CanvasScaleMax() const {
        float m = 0.0f;
        for (ff::Transform* icon : coinAnimation->parentCanvas->transform().children()) {
            m = std::max(m, icon->localScale().x);
        }
        return m;
    }
    float CanvasScaleMin() const {
        // With no icons this answers 100 and CanvasScaleMax answers 0, which would both pass the
        // battle test's bounds unnoticed; the tests therefore check the icon count first.
        float m = 100.0f;
        for (ff::Transform* icon : coinAnimation->parentCanvas->transform().children()) {
            m = std::min(m, icon->localScale().x);
        }
        return m;
    }
    size_t Icons() const { return coinAnimation->parentCanvas->transform().children().size(); }
};

TEST_F(ScreensTest, FirstSceneSinceLaunchShowsTheLongLoadingScreen) {
    AddScreens();
    prefs.SetFloat("TotalCoin", 1000000.2f);
    prefs.SetInt("TotalDiamond", 1234);
    ff::LogCapture log;
    Frame();
    EXPECT_EQ(prefs.GetInt("Loading", -1), 1);
    EXPECT_TRUE(ui->loadingBg->activeSelf());
    EXPECT_EQ(ui->totalCoinText->text, "1,000,000");
    EXPECT_EQ(ui->totalDiamondText->text, "1,234");
    EXPECT_EQ(log.Count("Calling"), 1);  // the battle's own short screen
    // 0.6 s delay, 4 s fill, then a 0.5 s fade.
    Frames(275);
    // Frame 276 of the run: 0.6 s + 4 s is 4.6 s, or 276 frames counted from the one that started
    // them, so the bar is full on frame 277. The fade's 30 frames then end on frame 307.
    EXPECT_LT(ui->loadingFillBar->fillAmount, 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(ui->loadingFillBar->fillAmount, 1.0f);
    Frames(29);
    EXPECT_TRUE(ui->loadingBg->activeSelf());
    Frames(2);
    EXPECT_FALSE(ui->loadingBg->activeSelf());
    EXPECT_FLOAT_EQ(ui->loadingScreen->GetComponent<ff::Image>()->alpha(), 0.0f);
}

TEST_F(ScreensTest, LaterScenesShowTheShortLoadingScreen) {
    AddScreens();
    prefs.SetInt("Loading", 1);
    ff::LogCapture log;
    Frame();
    EXPECT_FALSE(ui->loadingBg->activeSelf());
    EXPECT_TRUE(ui->shortLoadingScreen->activeSelf());
    EXPECT_EQ(log.Count("Calling"), 2);
    Frames(34);  // 0.3 s delay and 0.3 s fill
    EXPECT_TRUE(ui->shortLoadingScreen->activeSelf());
    Frames(2);
    EXPECT_FALSE(ui->shortLoadingScreen->activeSelf());
    EXPECT_EQ(prefs.GetInt("Loading", -1), 1);
}

// The field shows when the last loading screen has gone: only then does the cannon take the finger and the
// scene's call start the enemy waves, once. A finger held from the first frame fires nothing before that.
TEST_F(ScreensTest, TheFieldShowsWhenTheLastLoadingScreenHasGone) {
    struct Case {
        bool firstScene;
        int coveredFrames;  // frames in which the field is still covered
    };
    for (const Case& c : {Case{true, 306}, Case{false, 36}}) {
        SetUp();
        AddScreens();
        // A stored 0 means a first scene just as a missing key does.
        prefs.SetInt("Loading", c.firstScene ? 0 : 1);
        ff::MethodCall start;
        start.target = enemyManager;
        start.method = "StartSpawner";
        ui->onFieldShown = {start};
        Hold();
        // FramesUntil counts the frame in which the field shows, and the 1 taken off leaves the
        // covered ones: 0.6 + 4 + 0.5 = 5.1 s is 306 frames, and 0.3 + 0.3 = 0.6 s is 36.
        int covered = FramesUntil([&] { return ui->fieldShown(); }, 600) - 1;
        EXPECT_EQ(covered, c.coveredFrames) << c.firstScene;
        EXPECT_EQ(RunStats::agentsFired, 0) << c.firstScene;
        EXPECT_EQ(enemyManager->wavesSent, 0) << c.firstScene;
        EXPECT_FALSE(ui->loadingBg->activeSelf());
        EXPECT_FALSE(ui->shortLoadingScreen->activeSelf());
        Frames(30);
        EXPECT_GT(RunStats::agentsFired, 0) << c.firstScene;
        // The first wave a wave's interval after the field showed, from one spawner.
        Frames(150);
        EXPECT_EQ(enemyManager->wavesSent, 1) << c.firstScene;
        TearDown();
    }
}

TEST_F(ScreensTest, QuittingForgetsTheLoadingScreen) {
    AddScreens();
    Frame();
    ff::LogCapture log;
    ff::Engine::Get().NotifyApplicationQuit();
    EXPECT_EQ(log.Count("Quit"), 1);
    // Back to 0, so that the next launch begins with the long screen again.
    EXPECT_EQ(prefs.GetInt("Loading", -1), 0);
}

TEST_F(ScreensTest, StageCameraFollowsTheStageIndex) {
    Frame();
    EXPECT_EQ(cameras->activeCam.Get(), cameras->allCameras[0].Get());
    stages->levelInfo[0].currentStage = 1;
    cameras->CurrentCamera();
    EXPECT_EQ(cameras->activeCam.Get(), cameras->allCameras[1].Get());
    EXPECT_FALSE(cameras->activeCam->activeSelf());  // choosing does not switch it on
    stages->levelInfo[0].currentStage = 2;           // no camera for that index: the choice stays
    cameras->CurrentCamera();
    EXPECT_EQ(cameras->activeCam.Get(), cameras->allCameras[1].Get());
}

TEST_F(ScreensTest, ANewShakeReplacesTheRunningOne) {
    Frame();
    ff::GameObject* cam = cameras->allCameras[0].Get();
    auto* shake = cam->GetComponent<CameraShake>();
    auto* rig = cam->GetComponent<ff::VirtualCamera>();
    shake->ShakeCamera(2.0f, 1.0f);
    Frames(48);  // 0.2 s left
    EXPECT_FLOAT_EQ(rig->amplitudeGain, 2.0f);
    // The first shake had 12 frames left, so an amplitude of 3 that still holds after 59 frames
    // shows that the old timer no longer counts.
    shake->ShakeCamera(3.0f, 1.0f);
    Frames(59);
    EXPECT_FLOAT_EQ(rig->amplitudeGain, 3.0f);
    EXPECT_FLOAT_EQ(rig->frequencyGain, 3.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(rig->amplitudeGain, 0.0f);
    EXPECT_FLOAT_EQ(rig->frequencyGain, 0.0f);
    EXPECT_NEAR(glm::length(rig->NoisePositionOffset()), 0.0f, 1e-6f);
}

TEST_F(ScreensTest, SlowMotionRunsHalfSpeedForTwoRealSeconds) {
    Frame();
    double start = ff::Time::time();
    // The argument is game time: 1 s at half speed is 2 s of real time, or 120 frames. The speed
    // is set before StartRoutine returns, so it can be read without running a frame.
    cameras->StartRoutine(CameraManager::SlowMotion(1.0f));
    EXPECT_FLOAT_EQ(ff::Time::timeScale(), 0.5f);
    // The physics step is halved with the time scale, which keeps the steps 0.02 s of real time
    // apart.
    EXPECT_FLOAT_EQ(ff::Time::fixedDeltaTime(), 0.01f);
    Frames(119);
    EXPECT_FLOAT_EQ(ff::Time::timeScale(), 0.5f);
    // At half speed a frame adds 1/120 s, so 119 frames stop one short of the full second and the
    // next frame ends it.
    EXPECT_NEAR(ff::Time::time() - start, 119.0 / 120.0, 1e-4);
    Frame();
    EXPECT_FLOAT_EQ(ff::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(ff::Time::fixedDeltaTime(), 0.02f);
}

TEST_F(ScreensTest, IconFlightsMakeOneIconEachAndScaleUpTo1_2InBattle) {
    Frame();
    coinAnimation->StartRoutine(coinAnimation->Animate(forts[0], ff::Vec3(500, 900, 0), 30, true));
    // A flight of no icons adds none, so the total stays at 30.
    coinAnimation->StartRoutine(coinAnimation->Animate(forts[0], ff::Vec3(500, 900, 0), 0, false));
    Frames(80);
    EXPECT_EQ(coinAnimation->iconsMade, 30);
    ASSERT_EQ(Icons(), 30u);
    EXPECT_GE(CanvasScaleMin(), 1.0f);
    EXPECT_LE(CanvasScaleMax(), 1.2f + 1e-5f);
    Frames(40);
    EXPECT_EQ(Icons(), 0u);  // each icon goes when it lands
}

TEST_F(ScreensTest, CastleFlightSoundsTheCounterOnceWhileTheFlagStaysSet) {
    Frame();
    coinAnimation->StartRoutine(coinAnimation->AnimatrForCastle(forts[0], ff::Vec3(500, 900, 0), 5, false));
    Frames(30);
    coinAnimation->StartRoutine(coinAnimation->AnimatrForCastle(forts[1], ff::Vec3(500, 900, 0), 5, true));
    Frames(30);
    EXPECT_EQ(coinAnimation->iconsMade, 10);
    EXPECT_TRUE(coinAnimation->isPlaying);
    EXPECT_EQ(AudioManager::PlayCounts()["CoinCounter"], 1);
    // The set flag kept the ten icons of two flights to one sound. With it cleared by hand, the
    // next flight sounds again, which makes two in all.
    coinAnimation->isPlaying = false;
    coinAnimation->StartRoutine(coinAnimation->AnimatrForCastle(forts[1], ff::Vec3(500, 900, 0), 2, true));
    Frames(5);
    EXPECT_EQ(AudioManager::PlayCounts()["CoinCounter"], 2);
}

TEST_F(ScreensTest, AFlightGathersBelowItsCounterClearOfTheNumberAndTheCounterBumpsAsItLands) {
    // The counter's icon at the top of the screen, with its number to the right of it.
    const ff::Vec3 pivot(300, 1800, 0);
    // Made outside parentCanvas, so that Icons() and the loop over the canvas see just the flying
    // icons.
    ff::GameObject* icon = Make("CounterIcon");
    icon->transform().SetPosition(pivot);
    icon->AddComponent<ff::Image>()->SetSize(ff::Vec2(84, 84));
    auto* bump = icon->AddComponent<ff::TweenComponent>();
    bump->id = "Bump";
    bump->type = ff::TweenType::PunchScale;
    bump->endValue = ff::Vec3(0.2f, 0.2f, 0.0f);
    bump->duration = 0.2f;
    // Only a landing may start the bump: if it played by itself at the start, the last check could
    // pass without any icon arriving.
    bump->autoPlay = false;
    coinAnimation->landingTargets.emplace_back(icon);
    Frame();
    coinAnimation->StartRoutine(coinAnimation->Animate(forts[0], pivot, 20, true));
    bool bumped = false;
    for (int f = 0; f < 120; ++f) {
        Frame();
        for (ff::Transform* t : coinAnimation->parentCanvas->transform().children()) {
            ff::Vec3 p = t->position();
            // Level with the counter (where its number stands), an icon is on its way straight up into it.
            if (std::fabs(p.y - pivot.y) < 84.0f) {
                EXPECT_LT(std::fabs(p.x - pivot.x), 20.0f) << "frame " << f;
            }
            EXPECT_LE(p.y, pivot.y + 84.0f) << "no icon rises over the counter";
        }
        // The punch lasts 0.2 s and returns to scale 1, so it has to be caught in passing and
        // remembered.
        bumped = bumped || icon->transform().localScale() != ff::Vec3(1.0f);
    }
    EXPECT_EQ(Icons(), 0u);
    EXPECT_TRUE(bumped) << "the counter did not bump as the icons landed";
}

class HomeScreensTest : public ScreensTest {
protected:
    int BuildIndex() const override { return 0; }
};

TEST_F(HomeScreensTest, IconsScaleUpTo1_6AtHome) {
    Frame();
    coinAnimation->StartRoutine(coinAnimation->Animate(forts[0], ff::Vec3(500, 900, 0), 30, true));
    Frames(80);
    ASSERT_EQ(Icons(), 30u);
    EXPECT_GE(CanvasScaleMin(), 1.0f);
    // A scale over 1.3 shows that the battle's limit of 1.2 is not in force here.
    EXPECT_GT(CanvasScaleMax(), 1.3f);
    EXPECT_LE(CanvasScaleMax(), 1.6f + 1e-5f);
}

}  // namespace
}  // namespace fortfall

namespace fortfall {
namespace {

// The battle HUD's progress and a new player's hint.
class ProgressTest : public test::BattleFixture {
protected:
    // Three dots for a level of two stages leave one over that has to be hidden. The hint starts
    // off, so finding it on shows that the start switched it.
    void Prepare() override {
        ui->levelNumber = Make("LevelNumber")->AddComponent<ff::Text>();
        for (int k = 0; k < 3; ++k) ui->stageDots.emplace_back(Make("Dot")->AddComponent<ff::Image>());
        ui->firstShotHint = Make("Hint");
        ui->firstShotHint->SetActive(false);
    }
};

TEST_F(ProgressTest, TheHintShowsOnAFreshSaveUntilTheFirstShotAndTheDotsFollowTheStage) {
    Frame();
    EXPECT_TRUE(ui->firstShotHint->activeSelf());
    EXPECT_EQ(ui->levelNumber->text, "LEVEL 1");
    // Two stages in this level: two dots, the first lit.
    EXPECT_TRUE(ui->stageDots[1]->gameObject().activeSelf());
    EXPECT_FALSE(ui->stageDots[2]->gameObject().activeSelf());
    EXPECT_EQ(ui->stageDots[0]->color, ui->stageDotOn);
    EXPECT_EQ(ui->stageDots[1]->color, ui->stageDotOff);
    Hold();
    ASSERT_GT(FramesUntil([&] { return RunStats::agentsFired > 0; }, 60), 0);
    Frame();
    EXPECT_FALSE(ui->firstShotHint->activeSelf());
    stages->levelInfo[0].currentStage = 1;
    Frame();
    EXPECT_EQ(ui->stageDots[1]->color, ui->stageDotOn);
}

class ProgressAfterAWin : public ProgressTest {
protected:
    void Prepare() override {
        // The base hook makes the label and the hint that this test reads, so it has to run too.
        ProgressTest::Prepare();
        prefs.SetInt("Level", 1);
        prefs.SetInt("Biome", 1);
    }
};

TEST_F(ProgressAfterAWin, NoHintForAPlayerWhoHasWonAndTheLevelCountsOverTheRoad) {
    Frame();
    EXPECT_FALSE(ui->firstShotHint->activeSelf());
    // A fresh save reads LEVEL 1. One biome further on it reads 5 + 0 + 1 = 6: five for a full
    // round of LevelCount from 0 to 4, nothing for the unset LevelCount, and one because the label
    // counts from 1.
    EXPECT_EQ(ui->levelNumber->text, "LEVEL 6");
}

}  // namespace
}  // namespace fortfall
