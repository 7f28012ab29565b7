#include <vector>

#include "BattleFixture.h"

namespace fortfall {
namespace {

class CannonTest : public test::BattleFixture {
protected:
    // Frames at which the agent count grew, over `frames` frames.
    std::vector<int> SpawnFrames(int frames) {
        std::vector<int> at;
        size_t before = player->totalAgents.size();
        for (int f = 0; f < frames; ++f) {
            Frame();
            if (player->totalAgents.size() > before) at.push_back(static_cast<int>(ff::Time::frameCount()));
            before = player->totalAgents.size();
        }
        return at;
    }
};

TEST_F(CannonTest, HeldFingerFiresAShotEveryWaitPlusFireDelay) {
    Hold();
    std::vector<int> at = SpawnFrames(120);
    // The first trigger is on frame 1; the mob appears 0.3 s (18 frames) later.
    ASSERT_GE(at.size(), 3u);
    EXPECT_EQ(at[0], 19);
    // From trigger to trigger: 0.3 s + the 0.2 s fire delay, plus up to a frame for each wait.
    for (size_t i = 1; i < at.size(); ++i) {
        int gap = at[i] - at[i - 1];
        EXPECT_GE(gap, 30);
        EXPECT_LE(gap, 32);
    }
    EXPECT_EQ(AudioManager::PlayCounts()["CannonFire"], static_cast<int>(at.size()));
}

TEST_F(CannonTest, FireDelayZeroFiresEveryFrame) {
    player->orgFireDelay = 0.0f;
    Hold();
    std::vector<int> at = SpawnFrames(40);
    ASSERT_GE(at.size(), 10u);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 1);
}

TEST_F(CannonTest, LiftingDuringTheWaitDoesNotCancelButIdleDoes) {
    Hold();
    Frame();  // frame 1 triggers
    Release();
    Frames(20);
    EXPECT_EQ(player->totalAgents.size(), 1u);

    // Triggered, then the state turns IDLE during the wait: no agent, but the sound and the charge.
    Hold();
    Frames(40);
    size_t agents = player->totalAgents.size();
    float power = player->cannonPower;
    int sounds = AudioManager::PlayCounts()["CannonFire"];
    Release();
    // Wait for the cannon to be ready, then trigger once and go IDLE at once.
    while (player->timer != 0.0f) Frame();
    Hold();
    Frame();
    Release();
    gameManager->gameState = GameState::IDLE;
    Frames(40);
    EXPECT_EQ(player->totalAgents.size(), agents);
    EXPECT_EQ(AudioManager::PlayCounts()["CannonFire"], sounds + 1);
    EXPECT_GT(player->cannonPower, power);
}

TEST_F(CannonTest, VolleyOfZeroStillSoundsAndCharges) {
    Frame();
    player->multiMode = true;
    player->multiValue = 0;
    Hold();
    Frames(35);
    EXPECT_TRUE(player->totalAgents.empty());
    EXPECT_EQ(AudioManager::PlayCounts()["CannonFire"], 1);
    EXPECT_FLOAT_EQ(player->cannonPower, 0.05f);

    player->multiValue = 3;
    Frames(40);
    EXPECT_EQ(player->totalAgents.size() % 3, 0u);
    EXPECT_GE(player->totalAgents.size(), 3u);
}

TEST_F(CannonTest, TwentiethCycleFillsTheChargeAndTheChampionLeavesOnlyOnRelease) {
    Hold();
    int cycles = 0;
    float last = 0.0f;
    while (cycles < 20) {
        Frame();
        if (player->cannonPower != last) {
            ++cycles;
            last = player->cannonPower;
            if (cycles == 19) {
                EXPECT_LT(player->cannonPower, 1.0f);
            }
        }
    }
    EXPECT_GE(player->cannonPower, 1.0f);
    EXPECT_TRUE(cannonScript->releasePrompt->activeSelf());
    // Still held: mobs keep coming and the charge keeps growing past 1.
    Frames(40);
    EXPECT_GT(player->cannonPower, 1.0f);
    int giants = 0;
    auto countGiants = [&] {
        int n = 0;
        for (auto& a : player->totalAgents) n += a && a->GetComponent<AiAgent>()->agentType == AgentType::GIANT;
        return n;
    };
    EXPECT_EQ(countGiants(), 0);
    Release();
    Frame();
    giants = countGiants();
    EXPECT_EQ(giants, 1);
    EXPECT_EQ(player->cannonPower, 0.0f);
    EXPECT_EQ(AudioManager::PlayCounts()["CannonGiantFire"], 0);  // plays on the next frame
    Frame();
    EXPECT_EQ(AudioManager::PlayCounts()["CannonGiantFire"], 1);
    // A release with the charge not full fires no champion.
    Hold();
    Frames(5);
    Release();
    Frame();
    EXPECT_EQ(countGiants(), 1);
}

TEST_F(CannonTest, SidewaysControlRespectsTheBoundsTestedBeforeTheStep) {
    Frame();
    ff::Transform& cannon = *player->cannon;
    cannon.SetPosition(ff::Vec3(4.45f, 0, 0));
    Hold();
    for (int i = 0; i < 5; ++i) {
        ff::GlobalInput().PointerMoved(540 + 10.0f * static_cast<float>(i + 1), 400);
        Frame();
    }
    float x = cannon.position().x;
    EXPECT_GT(x, 4.5f);  // it may end a step slightly beyond the bound
    EXPECT_LT(x, 4.5f + 8.0f / 60.0f + 1e-4f);
    ff::GlobalInput().PointerMoved(500, 400);
    Frame();
    EXPECT_LT(cannon.position().x, x);
    // Inside the dead zone nothing moves.
    float y = cannon.position().x;
    ff::GlobalInput().PointerMoved(500.5f, 400);
    Frame();
    EXPECT_EQ(cannon.position().x, y);
}

TEST_F(CannonTest, ModelTypeSetsTheFiringModes) {
    struct Case {
        CannonScript::TYPE type;
        bool burst;
        bool multi;
    };
    for (Case c : {Case{CannonScript::TYPE::REGULAR, false, false}, Case{CannonScript::TYPE::RAPIDFIRE, true, false},
                   Case{CannonScript::TYPE::SHOTGUN, false, true}, Case{CannonScript::TYPE::LUCKYSHOT, false, false},
                   Case{CannonScript::TYPE::BIGBERTHA, true, true}, Case{CannonScript::TYPE::TRIPLE, false, false}}) {
        player->burstMode = false;
        player->multiMode = false;
        cannonScript->type = c.type;
        cannonScript->CheckType();
        EXPECT_EQ(player->burstMode, c.burst) << static_cast<int>(c.type);
        EXPECT_EQ(player->multiMode, c.multi) << static_cast<int>(c.type);
    }
}

TEST_F(CannonTest, DevelopmentKeysFlipModesEvenWhenIdle) {
    Frame();
    gameManager->gameState = GameState::IDLE;
    ff::GlobalInput().KeyPressed(ff::Key::B);
    Frame();
    EXPECT_TRUE(player->burstMode);
    ff::GlobalInput().KeyPressed(ff::Key::M);
    Frame();
    EXPECT_TRUE(player->multiMode);
}

TEST_F(CannonTest, StoredSelectionOutsideTheListsFallsBackToTheFirst) {
    prefs.SetInt("Cannon", 7);
    prefs.SetInt("Mob", -2);
    ff::LogCapture log;
    Frame();
    EXPECT_EQ(player->currentCannon, 0);
    EXPECT_EQ(player->currentMob, 0);
    EXPECT_EQ(prefs.GetInt("Cannon", 0), 7);  // the stored value is left alone
    EXPECT_TRUE(log.Contains("stored Cannon 7"));
    EXPECT_TRUE(log.Contains("stored Mob -2"));
    Hold();
    Frames(25);
    EXPECT_EQ(player->totalAgents.size(), 1u);
}

TEST_F(CannonTest, NewAgentsAimAtTheNearestStandingFortOrNowhere) {
    Frame();
    player->cannon->SetPosition(ff::Vec3(-3, 0, 0));
    Hold();
    Frames(25);
    ASSERT_EQ(player->totalAgents.size(), 1u);
    auto* agent = player->totalAgents[0]->GetComponent<AiAgent>();
    EXPECT_EQ(agent->myEnemyFort, 0);
    EXPECT_EQ(agent->myDest.Get(), forts[0]);
    // With no standing fort the agent has no destination and fort -1, and walking there does nothing.
    stages->CurrentStage()->fortKdTree.Clear();
    player->CheckFortDistance(*agent);
    EXPECT_EQ(agent->myEnemyFort, -1);
    EXPECT_FALSE(agent->myDest);
    agent->GoToDestination();
    Frames(2);
}

}  // namespace
}  // namespace fortfall
