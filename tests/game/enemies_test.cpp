#include <vector>

#include "BattleFixture.h"

namespace fortfall {
namespace {

class EnemiesTest : public test::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        enemyManager->spawnDelay = 0.5f;  // 30 frames
        Frame();
    }
    StageInfo& Stage() { return *stages->CurrentStage(); }
    // The frames, counted from now, on which a wave went out over the next `frames` frames.
    std::vector<int> WaveFrames(int frames) {
        std::vector<int> at;
        int before = enemyManager->wavesSent;
        for (int i = 1; i <= frames; ++i) {
            Frame();
            if (enemyManager->wavesSent != before) at.push_back(i);
            before = enemyManager->wavesSent;
        }
        return at;
    }
    int EnemiesAt(int fort) {
        ff::Vec3 spot = forts[fort]->transform().position() + ff::Vec3(0, 0, -2);
        int n = 0;
        for (auto& e : Stage().enemies) n += e && glm::distance(e->transform().position(), spot) < 0.5f ? 1 : 0;
        return n;
    }
};

TEST_F(EnemiesTest, TheLoopCountsPassesNotSeconds) {
    struct Case {
        float timer;
        float timerVal;
        std::vector<int> waves;
    };
    // Each pass takes one frame off the timer: 0.04 lets two waves through (a wave a pass, each pass the
    // spawn delay plus a frame), then a pass ends without one and the next resets the timer. A timer
    // that starts spent is reset first; a reset value of 0 or less ends the waves for good.
    for (const Case& c : {Case{0.04f, 0.04f, {30, 61, 94, 125}}, Case{0.0f, 0.04f, {31, 62, 95, 126}},
                          Case{0.04f, 0.0f, {30, 61}}, Case{0.04f, -1.0f, {30, 61}}}) {
        SCOPED_TRACE(testing::Message() << "timer " << c.timer << " timerVal " << c.timerVal);
        enemyManager->StopGeneratingEnemies();
        enemyManager->timer = c.timer;
        enemyManager->timerVal = c.timerVal;
        enemyManager->StartSpawner();
        EXPECT_EQ(WaveFrames(128), c.waves);
    }
}

TEST_F(EnemiesTest, AWaveSendsEachStandingFortsNumber) {
    Stage().enemyAmount = {0, 3};
    enemyManager->timer = 100.0f;
    enemyManager->StartSpawner();
    Frames(31);
    EXPECT_EQ(EnemiesAt(0), 0);
    EXPECT_EQ(EnemiesAt(1), 3);
    EXPECT_EQ(Stage().enemies.size(), 3u);

    Stage().enemyAmount = {2, 2};
    Stage().isCleared = {false, true};
    Frames(31);
    EXPECT_EQ(EnemiesAt(0), 2);
    EXPECT_EQ(Stage().enemies.size(), 5u);

    Stage().isCleared = {true, true};
    int waves = enemyManager->wavesSent;
    Frames(31);
    EXPECT_EQ(enemyManager->wavesSent, waves + 1);  // an empty wave
    EXPECT_EQ(Stage().enemies.size(), 5u);

    Stage().isCleared = {false, false};
    Stage().canSpawn = false;
    Frames(62);
    EXPECT_EQ(Stage().enemies.size(), 5u);
}

TEST_F(EnemiesTest, StoppingDuringTheDelayCancelsThatWave) {
    enemyManager->timer = 100.0f;
    enemyManager->StartSpawner();
    Frames(20);
    enemyManager->StopGeneratingEnemies();
    Frames(60);
    EXPECT_EQ(enemyManager->wavesSent, 0);
    EXPECT_TRUE(Stage().enemies.empty());
    // StartAgain waits a frame, resets the timer and runs one loop.
    enemyManager->timer = -5.0f;
    enemyManager->timerVal = 100.0f;
    enemyManager->StartAgain();
    EXPECT_FLOAT_EQ(enemyManager->timer, 100.0f);
    EXPECT_EQ(WaveFrames(70).size(), 2u);
}

TEST_F(EnemiesTest, EnemyAtTheCannonLosesTheLevelAndGoes) {
    ff::LogCapture log;
    ff::GameObject* enemy = SpawnEnemy(ff::Vec3(2, 0, 0.5f));
    ff::Ref<ff::GameObject> ref(enemy);
    ff::Ref<ff::GameObject> walker(SpawnEnemy(ff::Vec3(0, 0, 30)));
    Frames(3);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ui->failPanel->activeSelf());
    EXPECT_EQ(log.Count("Faileddd"), 1);
    EXPECT_EQ(gameManager->gameState, GameState::IDLE);
    EXPECT_TRUE(walker->GetComponent<ff::NavAgent>()->isStopped);
    // The gone enemy stays listed; the clean-ups skip it.
    ASSERT_EQ(Stage().enemies.size(), 2u);
    enemyManager->EnemiesWin();
    enemyManager->DestroyAllEnemies();
    Frame();
    EXPECT_TRUE(Stage().enemies.empty());
    EXPECT_FALSE(walker);
}

TEST_F(EnemiesTest, RemovingAnUnlistedEnemyStillDestroysItLater) {
    ff::GameObject* stray = scene->Instantiate(*enemyTemplate, ff::Vec3(0, 0, 30), ff::QuatIdentity());
    ff::Ref<ff::GameObject> ref(stray);
    enemyManager->RemoveAgent(stray);
    Frames(23);
    EXPECT_TRUE(ref);
    Frames(2);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace fortfall
