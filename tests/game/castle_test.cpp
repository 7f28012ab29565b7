#include "BattleFixture.h"
#include "game/castles/CastleStorm.h"

namespace fortfall {
namespace {

class CastleTest : public test::BattleFixture {
protected:
    bool On(const std::vector<ff::Ref<ff::GameObject>>& effects, int p) const {
        return effects[static_cast<size_t>(p)]->activeSelf();
    }
    // Frames until the first castle blow lands (the countdown's first image shows).
    int UntilFirstHit() {
        return FramesUntil([&] { return ui->countdowns[0]->activeSelf(); }, 120);
    }
};

// A save where part 0 fell in an earlier battle (and was never built at home) and part 1 holds a damage
// that an older build let run below zero.
class TakenPartTest : public CastleTest {
protected:
    void Prepare() override {
        prefs.SetInt("CastlePart0", 1);
        prefs.SetInt("LevelCastle1", -643);
    }
};

TEST_F(TakenPartTest, APartTakenEarlierIsNeverStormedAgain) {
    ff::LogCapture log;
    Frame();
    EXPECT_FALSE(castle->allParts[0]->activeSelf());
    EXPECT_EQ(castle->currentPart, 1);
    EXPECT_EQ(castle->damage[1], 0);
    EXPECT_TRUE(log.Contains("stored damage -643"));
    EXPECT_FLOAT_EQ(ui->castleStrength, 0.0f);  // nothing left standing but a part at 0
    // The next blow takes the standing part.
    AgentAt(AtCastlePart(1));
    ASSERT_GT(UntilFirstHit(), 0);
    EXPECT_TRUE(player->castleCaptured);
    EXPECT_EQ(prefs.GetInt("CastlePart1", 0), 1);
    EXPECT_EQ(prefs.GetInt("LevelCastle1", -1), 0);
}

TEST_F(CastleTest, SmokeFromTheFirstBlowAndFireBelowFifty) {
    Frame();
    castle->damage[0] = 51;
    AgentAt(AtCastlePart(0));
    ASSERT_GT(UntilFirstHit(), 0);
    EXPECT_EQ(castle->damage[0], 50);
    EXPECT_EQ(prefs.GetInt("LevelCastle0", -1), 50);
    // The HUD shows what is left of the part being stormed: 50 of its 200 points.
    Frame();
    EXPECT_FLOAT_EQ(ui->castleStrength, 25.0f);
    EXPECT_TRUE(On(castle->smokeParticles, 0));
    EXPECT_FALSE(On(castle->fireParticles, 0));
    EXPECT_EQ(ui->diamonds, 1);
    EXPECT_EQ(Haptic(ff::HapticPattern::SoftImpact), 1);

    AgentAt(AtCastlePart(0));
    Frames(70);
    EXPECT_EQ(castle->damage[0], 49);
    EXPECT_TRUE(On(castle->fireParticles, 0));
    EXPECT_FALSE(On(castle->smokeParticles, 1));
    EXPECT_EQ(ui->diamonds, 2);
    EXPECT_TRUE(player->totalAgents.empty());
}

TEST_F(CastleTest, OnePartFallsPerLevelAndLaterBlowsWearTheNextPartForNothing) {
    Frame();
    castle->damage = {1, 3};
    ff::LogCapture log;
    AgentAt(AtCastlePart(0));
    AgentAt(AtCastlePart(0));
    AgentAt(AtCastlePart(1));
    ASSERT_GT(UntilFirstHit(), 0);
    EXPECT_TRUE(player->castleCaptured);
    EXPECT_EQ(gameManager->gameState, GameState::IDLE);
    EXPECT_EQ(castle->damage[0], 0);  // later blows on a fallen part take nothing more off
    EXPECT_EQ(prefs.GetInt("LevelCastle0", -1), 0);
    EXPECT_EQ(prefs.GetInt("CastlePart0", 0), 1);
    EXPECT_EQ(ui->diamonds, 0);
    EXPECT_EQ(Haptic(ff::HapticPattern::Success), 1);
    EXPECT_FLOAT_EQ(winCam->GetComponent<ff::VirtualCamera>()->amplitudeGain, 2.0f);
    EXPECT_FLOAT_EQ(winCam->GetComponent<CameraShake>()->shakeTimer, 1.0f);
    Frame();
    EXPECT_TRUE(On(castle->explodeParticles, 0));

    Frames(180);  // the captured part sinks in 3 s
    EXPECT_EQ(AudioManager::PlayCounts()["DestroyCastle"], 1);
    EXPECT_EQ(AudioManager::PlayCounts()["CastleBlast"], 1);
    EXPECT_EQ(castle->currentPart, 1);
    EXPECT_NEAR(castle->allParts[0]->transform().position().y, -15.0f, 1e-3f);
    EXPECT_EQ(log.Count("Level Win Without Castle"), 1);
    AgentAt(AtCastlePart(1));
    Frames(62);
    EXPECT_EQ(castle->damage[1], 2);
    EXPECT_EQ(prefs.GetInt("LevelCastle1", -1), 2);
    EXPECT_EQ(prefs.GetInt("CastlePart1", 0), 0);
    EXPECT_EQ(ui->diamonds, 0);
    EXPECT_EQ(Haptic(ff::HapticPattern::Success), 1);
    EXPECT_EQ(AudioManager::PlayCounts()["DestroyCastle"], 1);
}

TEST_F(CastleTest, CountdownClearsTheFieldAt4_6sAndWinsAt6_6sWhenNoPartFalls) {
    Frame();
    AgentAt(ff::Vec3(0, 0, 50));
    AgentAt(AtCastlePart(0));
    ASSERT_GT(UntilFirstHit(), 0);
    ASSERT_EQ(AliveAgents(), 1);
    Frames(275);
    EXPECT_EQ(AliveAgents(), 1);
    Frame();
    EXPECT_EQ(AliveAgents(), 0);
    Frames(119);
    EXPECT_FALSE(ui->winPanel->activeSelf());
    Frame();
    EXPECT_TRUE(ui->winPanel->activeSelf());
    EXPECT_TRUE(ui->countdownFinished);
    // "GO!" goes with the field's units, so the castle shows for the storm's end.
    for (auto& c : ui->countdowns) EXPECT_FALSE(c->activeSelf());
    EXPECT_EQ(AudioManager::PlayCounts()["Countdown"], 4);
    EXPECT_EQ(prefs.GetInt("LevelCount", -1), 1);  // won without taking the castle: same biome
}

TEST(CastleStormTest, CracksSpreadAsThePartsDamageGrows) {
    const std::vector<float> at = {0.06f, 0.25f, 0.45f, 0.7f};
    struct Case {
        int damage, want;
    };
    for (const Case& c : {Case{200, 0}, Case{189, 0}, Case{188, 1}, Case{150, 2}, Case{111, 2}, Case{110, 3},
                          Case{60, 4}, Case{0, 4}, Case{-5, 4}, Case{250, 0}}) {
        EXPECT_EQ(CastleStorm::CrackStages(c.damage, 200, at), c.want) << c.damage;
    }
    EXPECT_EQ(CastleStorm::CrackStages(100, 0, at), 0);
}

// The level castle with its storm: a look, two crack stages and a blow point per part, and chip, rubble
// and dust templates.
class StormTest : public CastleTest {
protected:
    void Prepare() override {
        storm = castleObject->AddComponent<CastleStorm>();
        for (auto& part : castle->allParts) {
            ff::GameObject* look = Make("Look", &part->transform());
            ff::GameObject* cracks = Make("Cracks", &look->transform());
            for (int k = 0; k < 2; ++k) Make("Crack", &cracks->transform())->SetActive(false);
            ff::GameObject* point = Make("BlowPoint", &part->transform());
            point->transform().SetLocalPosition(ff::Vec3(0, 2, -0.3f));
            storm->looks.emplace_back(look);
            storm->cracks.emplace_back(cracks);
            storm->blowPoints.emplace_back(point);
            storm->blowSpreads.push_back(1.0f);
        }
        storm->crackAt = {0.05f, 0.5f};
        storm->debris = Template("Chips");
        storm->rubble = Template("Rubble");
        storm->fallDust = Template("FallDust");
    }
    CastleStorm* storm = nullptr;
};

TEST_F(StormTest, EveryBlowKnocksChipsOffAndShakesThePartAndTheCracksFollowItsDamage) {
    prefs.SetInt("LevelCastle0", 191);  // a part worn by an earlier storm, just short of its first crack
    Frames(2);
    EXPECT_EQ(storm->CracksShown(0), 0);
    AgentAt(AtCastlePart(0));
    ASSERT_GT(UntilFirstHit(), 0);
    Frame();
    EXPECT_EQ(castle->damage[0], 190);
    EXPECT_EQ(storm->CracksShown(0), 1);
    EXPECT_EQ(storm->CracksShown(1), 0);
    EXPECT_EQ(RootsNamed("Chips"), 1);
    // The part trembles and comes back to where it stood.
    ff::Transform& look = storm->looks[0]->transform();
    EXPECT_NE(look.localPosition(), ff::Vec3(0.0f));
    Frames(20);
    EXPECT_EQ(look.localPosition(), ff::Vec3(0.0f));
    castle->damage[0] = 100;
    Frame();
    EXPECT_EQ(storm->CracksShown(0), 2);
}

// Taken late in the storm (after the win's 6.6 s would have come), the part falls in rubble and dust, and
// the win panel waits until it has gone.
TEST_F(StormTest, APartTakenLateFallsBeforeTheWinPanelShows) {
    Frame();
    castle->damage[0] = 2;
    AgentAt(AtCastlePart(0));
    ASSERT_GT(UntilFirstHit(), 0);
    Frames(204);  // 3.4 s into the countdown, a last unit reaches the part: its blow lands 1 s later
    AgentAt(AtCastlePart(0));
    ASSERT_GT(FramesUntil([&] { return player->castleCaptured; }, 90), 0);
    EXPECT_TRUE(storm->falling());
    EXPECT_EQ(RootsNamed("Rubble"), 1);
    EXPECT_EQ(RootsNamed("FallDust"), 1);
    EXPECT_EQ(storm->CracksShown(0), 2);  // a part taken is broken all over
    int toPanel = FramesUntil([&] { return ui->winPanel->activeSelf(); }, 400);
    // The fall takes 3 s from the blow, then a short beat: well past the countdown's 6.6 s.
    EXPECT_FALSE(storm->falling());
    EXPECT_EQ(castle->currentPart, 1);
    EXPECT_GE(toPanel, 180 + static_cast<int>(UiManager::kAfterFallSeconds * 60) - 2);
    EXPECT_LE(toPanel, 180 + static_cast<int>(UiManager::kAfterFallSeconds * 60) + 2);
    EXPECT_TRUE(ui->countdownFinished);
    EXPECT_NE(storm->looks[0]->transform().localRotation(), ff::QuatIdentity());  // it tipped as it went
}

class CastleWithPartAtZero : public CastleTest {
protected:
    void Prepare() override { prefs.SetInt("LevelCastle0", 0); }
};

TEST_F(CastleWithPartAtZero, FirstBlowTakesThePart) {
    Frame();
    EXPECT_EQ(castle->damage[0], 0);
    EXPECT_TRUE(castle->allParts[0]->activeSelf());
    AgentAt(AtCastlePart(0));
    ASSERT_GT(UntilFirstHit(), 0);
    EXPECT_TRUE(player->castleCaptured);
    EXPECT_EQ(prefs.GetInt("CastlePart0", 0), 1);
}

class FinishedCastle : public CastleTest {
protected:
    void Prepare() override { prefs.SetInt("LevelCastle", 2); }
};

TEST_F(FinishedCastle, TakesNoDamageAndTheCountdownStillEndsTheLevel) {
    Frame();
    EXPECT_EQ(castle->currentPart, 2);
    AgentAt(AtCastlePart(0));
    ASSERT_GT(UntilFirstHit(), 0);
    EXPECT_EQ(castle->damage, (std::vector<int>{200, 200}));
    EXPECT_FALSE(player->castleCaptured);
    EXPECT_FALSE(On(castle->smokeParticles, 0));
    Frames(400);
    EXPECT_TRUE(ui->winPanel->activeSelf());
    // A castle that was finished before the battle (built at home: the end of the road) leaves the road
    // where it is: the level count goes on, the biome stays.
    EXPECT_EQ(prefs.GetInt("Biome", -1), 0);
    EXPECT_EQ(prefs.GetInt("LoadNextBiome", -1), -1);
    EXPECT_EQ(prefs.GetInt("LevelCount", -1), 1);
}

class CapturedPartInBattle : public CastleTest {
protected:
    void Prepare() override { prefs.SetInt("CastlePart0", 1); }
};

class CapturedPartAtHome : public CapturedPartInBattle {
protected:
    int BuildIndex() const override { return 0; }
};

TEST_F(CapturedPartInBattle, IsHiddenWhenTheBattleStarts) {
    Frame();
    EXPECT_FALSE(castle->allParts[0]->activeSelf());
    EXPECT_TRUE(castle->allParts[1]->activeSelf());
}

TEST_F(CapturedPartAtHome, StaysShown) {
    Frame();
    EXPECT_TRUE(castle->allParts[0]->activeSelf());
    EXPECT_EQ(gameManager->gameState, GameState::IDLE);
}

}  // namespace
}  // namespace fortfall
