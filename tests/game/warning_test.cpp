#include "BattleFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "game/presentation/CannonWarning.h"
#include "game/ui/FailTips.h"

namespace fortfall {
namespace {

class WarningTest : public test::BattleFixture {
protected:
    void Prepare() override {
        warning = managers->AddComponent<CannonWarning>();
        edge = Make("DangerEdge")->AddComponent<ff::CanvasGroup>();
        warning->edge = edge;
        warning->warnDistance = 8.0f;
        warning->rearmSeconds = 2.0f;
    }
    // An enemy standing still `ahead` metres in front of the cannon.
    ff::GameObject* EnemyAhead(float ahead) {
        ff::GameObject* e = SpawnEnemy(ff::Vec3(-5.0f, 0, player->cannon->position().z + ahead));
        e->GetComponent<ff::NavAgent>()->SetEnabled(false);
        return e;
    }
    int Warnings() const { return AudioManager::PlayCounts()["Warning"]; }
    bool EdgeShown() const { return edge->gameObject().activeSelf(); }

    CannonWarning* warning = nullptr;
    ff::CanvasGroup* edge = nullptr;
};

// Close in front of the cannon: the edge glows at once, the sound and the haptic come once per approach,
// and only after the field in front has stayed clear for the re-arm time do they come again.
TEST_F(WarningTest, AnEnemyCloseToTheCannonWarnsOncePerApproach) {
    Frames(2);
    ff::GameObject* far = EnemyAhead(12.0f);
    Frames(3);
    EXPECT_FALSE(EdgeShown());
    EXPECT_EQ(Warnings(), 0);

    ff::GameObject* near = EnemyAhead(6.0f);
    Frames(2);
    EXPECT_TRUE(EdgeShown());
    EXPECT_TRUE(warning->warning());
    EXPECT_GT(edge->alpha, 0.0f);
    EXPECT_EQ(Haptic(ff::HapticPattern::Warning), 1);
    Frames(60);
    EXPECT_TRUE(EdgeShown());
    EXPECT_EQ(warning->warningsSounded(), 1);

    // Closer is brighter.
    float at6 = 0.0f, at2 = 0.0f;
    for (int i = 0; i < 30; ++i) {
        Frame();
        at6 = std::max(at6, edge->alpha);
    }
    near->transform().SetPosition(near->transform().position() + ff::Vec3(0, 0, -4.0f));
    for (int i = 0; i < 30; ++i) {
        Frame();
        at2 = std::max(at2, edge->alpha);
    }
    EXPECT_GT(at2, at6);

    // Killed in a fight: the edge goes; back within the re-arm time it shows again, silently.
    ff::Destroy(near);
    Frames(2);
    EXPECT_FALSE(EdgeShown());
    Frames(60);
    near = EnemyAhead(5.0f);
    Frames(2);
    EXPECT_TRUE(EdgeShown());
    EXPECT_EQ(warning->warningsSounded(), 1);
    ff::Destroy(near);
    Frames(125);
    EnemyAhead(5.0f);
    Frames(2);
    EXPECT_EQ(warning->warningsSounded(), 2);
    EXPECT_EQ(Haptic(ff::HapticPattern::Warning), 2);
    Frames(2);  // the named sound starts a frame after the call
    EXPECT_EQ(Warnings(), 2);
    (void)far;
}

// Only a battle being fought warns: the lost level (and every other IDLE moment) hides the edge.
TEST_F(WarningTest, TheLossEndsTheWarning) {
    Frames(2);
    EnemyAhead(4.0f);
    Frames(2);
    ASSERT_TRUE(EdgeShown());
    player->LevelFailed();
    Frames(2);
    EXPECT_FALSE(EdgeShown());
    EXPECT_FALSE(warning->warning());
}

TEST(FailTipTest, TheTipNamesWhatTheBattleLacked) {
    struct Case {
        BattleFacts facts;
        FailTip want;
    };
    for (const Case& c : {
             Case{{.shots = 0}, FailTip::HoldToFire},
             Case{{.shots = 4, .clones = 40, .championCharged = true}, FailTip::HoldToFire},
             Case{{.shots = 30, .clones = 200, .championsFired = 0, .championCharged = true}, FailTip::FireTheChampion},
             Case{{.shots = 30, .clones = 10, .championsFired = 1, .championCharged = true}, FailTip::AimAtGates},
             Case{{.shots = 30, .clones = 29}, FailTip::AimAtGates},
             Case{{.shots = 30, .clones = 30}, FailTip::FillThePassage},
         }) {
        EXPECT_EQ(ChooseFailTip(c.facts), c.want) << c.facts.shots << " shots, " << c.facts.clones << " clones";
    }
}

class FailTipPanelTest : public test::BattleFixture {};

// The panel shows the tip for what this battle did: shots and clones of earlier battles of the run do not
// count, and a list shorter than the tips shows its last entry.
TEST_F(FailTipPanelTest, TheFailPanelShowsTheTipOfThisBattle) {
    RunStats::agentsFired = 100;
    RunStats::clonesMade = 1000;
    ui->failTip = Make("Tip")->AddComponent<ff::Text>();
    ui->failTips = {"hold", "champion", "gates", "passage"};
    Frames(2);
    player->LevelFailed();
    EXPECT_EQ(ui->failTip->text, "hold");
    EXPECT_TRUE(ui->failPanel->activeSelf());

    SetUp();
    ui->failTip = Make("Tip")->AddComponent<ff::Text>();
    ui->failTips = {"hold", "champion"};
    Frames(2);
    RunStats::agentsFired += 30;
    player->LevelFailed();
    EXPECT_EQ(ui->failTip->text, "champion");
}

}  // namespace
}  // namespace fortfall
