/*
 * Sends agents into the forts of a level and checks what a hit changes: fort power, diamonds,
 * coins, the stage and the game state. A test usually edits the stage data, runs a frame, places
 * agents and then steps frames until the result is due. A fort that drops to zero pays its coins
 * once. If no other fort of the stage is standing, play pauses while the cannon moves to the next
 * stage, or the agents are sent to the castle after the last one.
 */
#include <string>

#include "BattleFixture.h"

namespace fortfall {
namespace {

class FortAssaultTest : public test::BattleFixture {
protected:
    StageInfo& Stage(int s) { return stages->levelInfo[0].stageInfo[static_cast<size_t>(s)]; }
    // The argument true includes inactive objects: a fallen fort's label is switched off, but its
    // text is still read.
    std::string FortLabel(int k) const { return forts[k]->GetComponentInChildren<ff::Text>(true)->text; }
};

TEST_F(FortAssaultTest, AnAgentStrikesOnceEvenWhenItTouchesFortsTwice) {
    forts[1]->transform().SetPosition(ff::Vec3(-1, 0, 30));  // side by side with fort 0
    Frame();
    AiAgent* agent = AgentAt(ff::Vec3(-2, 0, 30), 0);
    ff::Collider* own = agent->gameObject().GetComponent<ff::SphereCollider>();
    ASSERT_GT(FramesUntil([&] { return agent->hasHitSpawnerForTests(); }, 5), 0);
    // Touching again (the contact ends and begins anew) starts nothing either.
    own->SetEnabled(false);
    Frames(2);
    own->SetEnabled(true);
    Frames(30);
    EXPECT_EQ(Stage(0).fortPower, (std::vector<int>{2, 3}));
    EXPECT_EQ(ui->diamonds, 1);
    EXPECT_EQ(prefs.GetInt("Diamond", -1), 1);
    EXPECT_EQ(FortLabel(0), "2");
    EXPECT_TRUE(player->totalAgents.empty());
}

TEST_F(FortAssaultTest, AFallenFortTakesNoMorePowerButStillPaysDiamonds) {
    Stage(0).fortPower = {1, 3};
    Frame();
    AgentAt(AtFort(0), 0);
    Frames(10);
    AgentAt(AtFort(0), 0);
    AgentAt(AtFort(0), 0);
    Frames(40);
    EXPECT_TRUE(Stage(0).isCleared[0]);
    EXPECT_EQ(Stage(0).fortPower[0], 0);
    EXPECT_EQ(FortLabel(0), "0");
    // The fallen fort's label goes with it instead of floating on over the field.
    EXPECT_FALSE(forts[0]->GetComponentInChildren<ff::Text>(true)->gameObject().activeSelf());
    // Three agents reached the fort and each paid one diamond, though only the first found power
    // left to take; the fall itself is counted and rewarded once.
    EXPECT_EQ(ui->diamonds, 3);
    EXPECT_EQ(RunStats::fortsFallen, 1);
    EXPECT_EQ(Haptic(ff::HapticPattern::HeavyImpact), 1);
    EXPECT_EQ(RootsNamed("Dust"), 1);
    EXPECT_EQ(AudioManager::PlayCounts()["FortCapture"], 1);
    EXPECT_EQ(ui->coins, 50);
    EXPECT_EQ(prefs.GetInt("Coin", -1), 50);
    // The fallen fort is no longer offered; agents are re-aimed once it has sunk.
    AiAgent* walker = AgentAt(ff::Vec3(-3, 0, 10), 0);
    walker->myDest = forts[0];
    Frames(60);
    EXPECT_EQ(walker->myEnemyFort, 1);
    EXPECT_EQ(walker->myDest.Get(), forts[1]);
    EXPECT_EQ(Stage(0).fortKdTree.Count(), 1);
    EXPECT_EQ(gameManager->gameState, GameState::PLAYING);
}

TEST_F(FortAssaultTest, AgentWithNoFortEarnsItsDiamondAndTouchesNothing) {
    Frame();
    AgentAt(AtFort(0), -1);
    Frames(30);
    EXPECT_EQ(Stage(0).fortPower, (std::vector<int>{3, 3}));
    EXPECT_EQ(ui->diamonds, 1);
    EXPECT_TRUE(player->totalAgents.empty());
}

TEST_F(FortAssaultTest, StageClearCarriesTheCannonOnAndPlaysAgainAboutFourSecondsLater) {
    Stage(0).fortPower = {1, 1};
    // With fort 0 already marked as cleared, felling fort 1 completes the stage.
    Stage(0).isCleared = {true, false};
    Frame();
    ff::Ref<ff::GameObject> bystander(&AgentAt(ff::Vec3(3, 0, 10))->gameObject());
    ff::Ref<ff::GameObject> enemy(SpawnEnemy(ff::Vec3(3, 0, 25)));
    AgentAt(AtFort(1), 1);
    ASSERT_GT(FramesUntil([&] { return Stage(0).isCleared[1]; }, 40), 0);
    Frame();
    EXPECT_EQ(gameManager->gameState, GameState::IDLE);  // from the start of the fall
    int back = FramesUntil([&] { return gameManager->gameState == GameState::PLAYING; }, 400);
    // About 4 s at 60 frames a second is 240 frames; four either way are allowed.
    EXPECT_GE(back, 236);
    EXPECT_LE(back, 244);
    EXPECT_NEAR(glm::distance(player->cannon->position(), ff::Vec3(0, 0, 45)), 0.0f, 1e-4f);
    EXPECT_EQ(stages->levelInfo[0].currentStage, 1);
    EXPECT_FALSE(stages->changingLevel);
    EXPECT_FALSE(obstacles->activeSelf());
    EXPECT_FALSE(bystander);
    EXPECT_FALSE(enemy);
    EXPECT_EQ(RootsNamed("Burst"), 1);
    EXPECT_EQ(cameras->activeCam.Get(), cameras->allCameras[1].Get());
    EXPECT_TRUE(cameras->activeCam->activeSelf());
    EXPECT_TRUE(player->canSpawn);
    // The spawner runs again from the next stage's forts.
    int waves = enemyManager->wavesSent;
    Frames(200);
    EXPECT_GT(enemyManager->wavesSent, waves);
}

TEST_F(FortAssaultTest, AStageClearTakesTheNavigationMeshBuiltWhenTheLevelStarted) {
    ff::GameObject* barricade = Make("Barricade", &obstacles->transform());
    barricade->transform().SetPosition(ff::Vec3(5, 0, 20));
    barricade->AddComponent<ff::NavObstacle>()->size = ff::Vec3(2, 2, 1);
    Stage(0).fortPower = {1, 1};
    Stage(0).isCleared = {true, false};
    Frame();
    ff::NavSystem& nav = ff::NavSystem::Get();
    const int built = nav.meshCache().builds();
    const int switches = nav.builds();
    AgentAt(AtFort(1), 1);
    ASSERT_GT(
        FramesUntil([&] { return gameManager->gameState == GameState::PLAYING && !obstacles->activeSelf(); },
                    400),
        0);
    EXPECT_EQ(nav.builds(), switches + 1) << "the mesh changed with the obstacles";
    EXPECT_TRUE(nav.world().MeshFromCache());
    EXPECT_EQ(nav.meshCache().builds(), built) << "and was not built during play";
}

TEST_F(FortAssaultTest, TwoFortsFallingWithinASecondAdvanceTheStageOnce) {
    Stage(0).fortPower = {1, 1};
    Stage(1).enemyAmount = {0, 0};
    enemyManager->spawnDelay = 1.0f;
    // Each pass takes one frame's time off the timer, so 1000 keeps the loops from running out
    // during the test and the wave count depends on the delay alone.
    enemyManager->timer = 1000.0f;
    enemyManager->timerVal = 1000.0f;
    Frame();
    AgentAt(AtFort(0), 0);
    Frames(30);
    AgentAt(AtFort(1), 1);
    Frames(30);
    EXPECT_EQ(ui->coins, 100);
    EXPECT_EQ(AudioManager::PlayCounts()["CoinReward"], 2);
    ASSERT_GT(FramesUntil([&] { return gameManager->gameState == GameState::PLAYING; }, 400), 0);
    Frames(60);  // the second sequence ends half a second after the first
    EXPECT_EQ(stages->levelInfo[0].currentStage, 1);
    EXPECT_FALSE(stages->changingLevel);
    EXPECT_NEAR(glm::distance(player->cannon->position(), ff::Vec3(0, 0, 45)), 0.0f, 1e-4f);
    // Two restarts: two loops share the timer and send waves at twice the rate of one.
    int waves = enemyManager->wavesSent;
    Frames(610);
    // One loop sends a wave every 61 frames, the 1 s delay plus a frame, so 610 frames give about
    // 10. Two loops give about 20, and 18 leaves some slack.
    EXPECT_GE(enemyManager->wavesSent - waves, 18);
}

TEST_F(FortAssaultTest, ClearingTheLastStageSendsTheAgentsToTheCastle) {
    Frame();
    stages->levelInfo[0].currentStage = 1;
    // Fort 0 of stage 1 is forts[2]; the stage's other fort is already cleared, so one hit ends
    // the level.
    Stage(1).fortPower = {1, 3};
    Stage(1).isCleared = {false, true};
    // The first frame ran with stage 0, so the forts are refreshed after the stage is changed by
    // hand.
    stages->UpdateAllForts();
    ff::Vec3 cannonAt = player->cannon->position();
    AiAgent* walker = AgentAt(ff::Vec3(0, 0, 50), 0);
    walker->myDest = forts[2];
    ff::LogCapture log;
    AgentAt(AtFort(2), 0);
    Frames(100);
    EXPECT_TRUE(Stage(1).isCleared[0]);
    EXPECT_EQ(log.Count("Last Stage Cleared"), 1);
    EXPECT_EQ(log.Count("Moving Towards Castle"), 1);
    EXPECT_EQ(walker->myDest.Get(), castle->navDestination.Get());
    EXPECT_TRUE(winCam->activeSelf());
    EXPECT_EQ(gameManager->gameState, GameState::IDLE);
    // An ordinary clear is back to PLAYING after about 4 s; 340 frames in all show that the last
    // one moves neither the cannon nor the stage.
    Frames(240);
    EXPECT_EQ(player->cannon->position(), cannonAt);
    EXPECT_EQ(stages->levelInfo[0].currentStage, 1);
    EXPECT_EQ(gameManager->gameState, GameState::IDLE);
}

}  // namespace
}  // namespace fortfall
