#include "BattleFixture.h"

namespace fortfall {
namespace {

class FightTest : public test::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        Frame();
    }
    bool Listed(ff::GameObject* enemy) const {
        for (auto& e : stages->CurrentStage()->enemies) {
            if (e.Get() == enemy) return true;
        }
        return false;
    }
};

// Enemies are placed a frame before the agents they meet, so that they have set off (their first frame
// sends them walking) before any fight stops them, as enemies coming from a fort have.
TEST_F(FightTest, MobTouchingTwoEnemiesInOneStepFightsOnlyTheFirst) {
    ff::Ref<ff::GameObject> first(SpawnEnemy(ff::Vec3(0.3f, 0, 15)));
    ff::Ref<ff::GameObject> second(SpawnEnemy(ff::Vec3(-0.3f, 0, 15)));
    Frame();
    AiAgent* mob = AgentAt(ff::Vec3(0, 0, 15));
    ff::Ref<ff::GameObject> mobObject(&mob->gameObject());
    ASSERT_GT(FramesUntil([&] { return mob->isHitForTests(); }, 5), 0);
    EXPECT_TRUE(audio->burstSound->isPlaying());
    EXPECT_TRUE(mob->navAgent->isStopped);
    EXPECT_FALSE(first->GetComponent<ff::SphereCollider>()->enabled());
    EXPECT_TRUE(second->GetComponent<ff::SphereCollider>()->enabled());
    EXPECT_TRUE(first->GetComponent<ff::NavAgent>()->isStopped);
    EXPECT_FALSE(second->GetComponent<ff::NavAgent>()->isStopped);

    Frames(18);  // the fight's 0.3 s
    EXPECT_FALSE(mobObject);
    EXPECT_TRUE(player->totalAgents.empty());
    EXPECT_FALSE(Listed(first.Get()));
    EXPECT_TRUE(Listed(second.Get()));
    EXPECT_EQ(Haptic(ff::HapticPattern::Success), 1);
    Frames(25);  // the removed enemy goes 0.4 s later; the other one walks on
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
}

TEST_F(FightTest, ChampionSurvivesItsFirstFightAndDiesInTheSecond) {
    ff::Ref<ff::GameObject> first(SpawnEnemy(ff::Vec3(0, 0, 15.3f)));
    Frame();
    AiAgent* giant = AgentAt(ff::Vec3(0, 0, 15), 0, giantTemplate);
    giant->myDest = forts[0];
    ff::Ref<ff::GameObject> giantObject(&giant->gameObject());
    Frames(25);
    EXPECT_TRUE(giantObject);
    EXPECT_TRUE(giant->canGiantDie);
    EXPECT_FALSE(giant->isHitForTests());
    EXPECT_FALSE(giant->navAgent->isStopped);  // walking on to its fort
    EXPECT_FALSE(Listed(first.Get()));
    EXPECT_EQ(Haptic(ff::HapticPattern::Success), 0);
    Frames(30);
    EXPECT_FALSE(first);

    ff::Vec3 at = giant->transform().position();
    ff::Ref<ff::GameObject> second(SpawnEnemy(at + ff::Vec3(0, 0, 0.3f)));
    Frames(25);
    EXPECT_FALSE(giantObject);
    EXPECT_TRUE(player->totalAgents.empty());
    EXPECT_FALSE(Listed(second.Get()));
    EXPECT_EQ(Haptic(ff::HapticPattern::Success), 1);
}

// A wave's enemy can meet an agent in the physics step before its own first frame (agents crowd at
// the fort it comes out of): the fight's halt holds.
TEST_F(FightTest, EnemyMetBeforeItsFirstFrameStaysHalted) {
    AgentAt(ff::Vec3(0, 0, 15));
    ff::GameObject* enemy = SpawnEnemy(ff::Vec3(0, 0, 15.3f));
    ff::Vec3 at = enemy->transform().position();
    Frames(10);
    EXPECT_TRUE(enemy->GetComponent<ff::NavAgent>()->isStopped);
    EXPECT_LT(glm::distance(enemy->transform().position(), at), 0.05f);
}

// A champion keeps its colliders, so a mob can meet the same enemy: both fights remove it.
TEST_F(FightTest, ChampionAndMobOnOneEnemyBothFinish) {
    ff::Ref<ff::GameObject> enemy(SpawnEnemy(ff::Vec3(0, 0, 15.3f)));
    Frame();
    AiAgent* giant = AgentAt(ff::Vec3(0, 0, 15), -1, giantTemplate);
    AgentAt(ff::Vec3(0.3f, 0, 15.5f));
    Frames(50);  // 0.3 s of fighting, then the enemy goes 0.4 s later
    EXPECT_FALSE(enemy);
    EXPECT_TRUE(stages->CurrentStage()->enemies.empty());
    ASSERT_EQ(AliveAgents(), 1);
    EXPECT_EQ(player->totalAgents[0].Get(), &giant->gameObject());
    EXPECT_EQ(Haptic(ff::HapticPattern::Success), 1);
}

TEST_F(FightTest, FightToleratesAnEnemyGoneBeforeItEnds) {
    ff::GameObject* enemy = SpawnEnemy(ff::Vec3(0, 0, 15.3f));
    Frame();
    AiAgent* mob = AgentAt(ff::Vec3(0, 0, 15));
    ff::Ref<ff::GameObject> mobObject(&mob->gameObject());
    ASSERT_GT(FramesUntil([&] { return mob->isHitForTests(); }, 5), 0);
    ff::DestroyImmediate(enemy);
    Frames(20);
    EXPECT_FALSE(mobObject);
    EXPECT_EQ(Haptic(ff::HapticPattern::Success), 1);
    // The gone enemy is still listed; the clean-ups skip it.
    enemyManager->EnemiesWin();
    enemyManager->DestroyAllEnemies();
    EXPECT_TRUE(stages->CurrentStage()->enemies.empty());
}

TEST_F(FightTest, EachMobThatDiesInAFightPlaysOneSuccess) {
    for (int i = 0; i < 3; ++i) SpawnEnemy(ff::Vec3(-4.0f + 4.0f * static_cast<float>(i), 0, 15.3f));
    Frame();
    for (int i = 0; i < 3; ++i) AgentAt(ff::Vec3(-4.0f + 4.0f * static_cast<float>(i), 0, 15));
    Frames(25);
    EXPECT_TRUE(player->totalAgents.empty());
    EXPECT_EQ(Haptic(ff::HapticPattern::Success), 3);
    EXPECT_TRUE(stages->CurrentStage()->enemies.empty());
}

}  // namespace
}  // namespace fortfall
