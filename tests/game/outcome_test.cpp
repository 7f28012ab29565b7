/*
 * Checks what the end of a battle does, won or lost, by calling LevelWin and LevelFailed on the
 * player and then reading the panels, store, sounds, camera and time scale. The first outcome
 * holds: a repeated win changes nothing more, and a fail after a fail or a win only clears the
 * agents and logs. Log and play counts tell one run from two.
 */
#include "BattleFixture.h"
#include "tests/game/TransactionLedger.h"

namespace fortfall {
namespace {

class OutcomeTest : public test::BattleFixture {
protected:
    // Starting totals above zero, so that a win has to add to them: 10.5 + 50 = 60.5 coins and 7 +
    // 3 = 10 diamonds.
    void Prepare() override {
        prefs.SetFloat("TotalCoin", 10.5f);
        prefs.SetInt("TotalDiamond", 7);
    }
};

TEST_F(OutcomeTest, WinRunsOnceAndBanksTheBattlesEarnings) {
    Frames(2);  // the music has started
    ui->UpdateCoinsCounter(50);
    ui->UpdateDiamondCounter(3);
    AgentAt(ff::Vec3(0, 0, 20));
    ff::LogCapture log;
    {
        // The ledger lives only inside this block, so the second LevelWin further down is not
        // among its entries.
        test::TransactionLedger ledger(prefs);
        player->LevelWin();
        // The level's banking is one event: no kill can leave the next level without its coins.
        ASSERT_EQ(ledger.entries.size(), 1u);
        EXPECT_TRUE(ledger.entries[0].transaction);
        for (const char* key : {"FillBase", "LevelCount", "Biome", "Level", "TotalCoin", "TotalDiamond"}) {
            EXPECT_EQ(ledger.entries[0].keys.count(key), 1u) << key;
        }
    }
    EXPECT_TRUE(ui->winPanel->activeSelf());
    EXPECT_TRUE(particles->confetti->activeSelf());
    EXPECT_EQ(gameManager->gameState, GameState::IDLE);
    EXPECT_EQ(ui->canFillBase, 1);
    EXPECT_EQ(prefs.GetInt("FillBase", 0), 1);
    EXPECT_EQ(prefs.GetInt("LevelCount", -1), 1);
    EXPECT_EQ(prefs.GetInt("Level", -1), 1);
    EXPECT_FLOAT_EQ(prefs.GetFloat("TotalCoin", -1), 60.5f);
    EXPECT_EQ(prefs.GetInt("TotalDiamond", -1), 10);
    EXPECT_TRUE(player->totalAgents.empty());

    // Hidden by hand, so that a second run of the win would give itself away by turning the panel
    // on again.
    ui->winPanel->SetActive(false);
    player->LevelWin();
    Frames(2);
    EXPECT_FALSE(ui->winPanel->activeSelf());
    EXPECT_EQ(log.Count("Level updated"), 1);
    EXPECT_EQ(prefs.GetInt("LevelCount", -1), 1);
    EXPECT_EQ(prefs.GetInt("Level", -1), 1);
    EXPECT_FLOAT_EQ(prefs.GetFloat("TotalCoin", -1), 60.5f);
    EXPECT_EQ(prefs.GetInt("TotalDiamond", -1), 10);
    EXPECT_EQ(AudioManager::PlayCounts()["Win"], 1);
    EXPECT_EQ(RootsNamed("Burst"), 1);
    EXPECT_FALSE(SoundSource("Background")->isPlaying());
}

TEST_F(OutcomeTest, WinPanelShowsTheBattlesCountersInPlainDigits) {
    ui->coinsWinScreen = Make("Coins")->AddComponent<ff::Text>();
    ui->diamondsWinScreen = Make("Diamonds")->AddComponent<ff::Text>();
    Frame();
    ui->UpdateCoinsCounter(1250);
    ui->UpdateDiamondCounter(12);
    player->LevelWin();
    // No grouping comma here, unlike totalCoinText, which groups its thousands.
    EXPECT_EQ(ui->coinsWinScreen->text, "1250");
    EXPECT_EQ(ui->diamondsWinScreen->text, "12");
}

TEST_F(OutcomeTest, WinWithNoAgentsShowsConfettiAndNoBurst) {
    Frame();
    player->LevelWin();
    EXPECT_TRUE(particles->confetti->activeSelf());
    // The burst depends on there being agents to clear; the confetti does not.
    EXPECT_EQ(RootsNamed("Burst"), 0);
}

TEST_F(OutcomeTest, SecondFailOnlyClearsAgentsAndLogs) {
    Frames(3);
    StageInfo& stage = *stages->CurrentStage();
    ff::GameObject* enemy = SpawnEnemy(ff::Vec3(0, 0, 40));
    AgentAt(ff::Vec3(0, 0, 20));
    Frames(2);
    ff::LogCapture log;
    player->LevelFailed();
    EXPECT_EQ(gameManager->gameState, GameState::IDLE);
    EXPECT_TRUE(ui->failPanel->activeSelf());
    EXPECT_FLOAT_EQ(cameras->activeCam->GetComponent<ff::VirtualCamera>()->amplitudeGain, 3.0f);
    EXPECT_FLOAT_EQ(cameras->activeCam->GetComponent<CameraShake>()->shakeTimer, 1.0f);
    EXPECT_FLOAT_EQ(ff::Time::timeScale(), 0.5f);
    EXPECT_FALSE(stage.canSpawn);
    EXPECT_TRUE(enemy->GetComponent<ff::NavAgent>()->isStopped);
    EXPECT_TRUE(player->totalAgents.empty());
    EXPECT_EQ(RootsNamed("Burst"), 1);

    Frames(30);
    // With the panel hidden and a new agent placed, the second fail shows which of its steps still
    // run: the agent goes, the panel stays off.
    ui->failPanel->SetActive(false);
    AgentAt(ff::Vec3(0, 0, 20));
    Frame();
    player->LevelFailed();
    EXPECT_FALSE(ui->failPanel->activeSelf());
    EXPECT_TRUE(player->totalAgents.empty());
    EXPECT_EQ(log.Count("Faileddd"), 2);
    // One slow motion: two seconds of real time from the first fail.
    Frames(88);
    // Frame 119 since the first fail (30 + 1 + 88), still inside the 120 frames that two seconds
    // take at 60 a second; two more pass the end. A slow motion restarted by the second fail, at
    // frame 31, would have lasted to frame 151.
    EXPECT_FLOAT_EQ(ff::Time::timeScale(), 0.5f);
    Frames(2);
    EXPECT_FLOAT_EQ(ff::Time::timeScale(), 1.0f);
    EXPECT_EQ(AudioManager::PlayCounts()["Lose"], 1);
}

TEST_F(OutcomeTest, FailAfterTheWinLeavesTheWinAlone) {
    Frame();
    StageInfo& stage = *stages->CurrentStage();
    player->LevelWin();
    Frame();
    AgentAt(ff::Vec3(0, 0, 20));
    ff::LogCapture log;
    player->LevelFailed();
    Frames(2);
    EXPECT_TRUE(ui->winPanel->activeSelf());
    EXPECT_FALSE(ui->failPanel->activeSelf());
    EXPECT_TRUE(player->totalAgents.empty());
    EXPECT_EQ(log.Count("Faileddd"), 1);
    EXPECT_EQ(AudioManager::PlayCounts()["Lose"], 0);
    EXPECT_FLOAT_EQ(ff::Time::timeScale(), 1.0f);
    // A fail that runs in full clears canSpawn, so finding it still set shows that this one did
    // not.
    EXPECT_TRUE(stage.canSpawn);
}

}  // namespace
}  // namespace fortfall
