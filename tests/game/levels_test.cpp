/*
 * Checks how the stored level count picks what a battle plays, how a win moves it on, and how
 * forts are labelled, indexed and counted as cleared. The first frame reads the store, shows the
 * layout and labels the forts, so whatever a start should see has to be in place before it. The
 * update and check methods are then called directly on the running stage, and their results are
 * read back from the store, the log and the stage itself.
 */
#include <string>

#include "BattleFixture.h"

namespace fortfall {
namespace {

class LevelsTest : public test::BattleFixture {
protected:
    // Five layouts and `records` level records (the first is the fixture's real level).
    void WidenLevels(int records) {
        while (stages->allLevels.size() < 5) stages->allLevels.emplace_back(Make("Layout"));
        while (stages->levelInfo.size() < static_cast<size_t>(records)) stages->levelInfo.emplace_back();
    }
    // One flag for each layout in list order, so comparing the whole vector shows that the wanted
    // layout is on and the others are off.
    std::vector<bool> ActiveLayouts() const {
        std::vector<bool> on;
        for (auto& l : stages->allLevels) on.push_back(l->activeSelf());
        return on;
    }
    std::string FortLabel(int k) const { return forts[k]->GetComponentInChildren<ff::Text>(true)->text; }
};

TEST_F(LevelsTest, UpdateLevelAdvancesAndWrapsTheCounters) {
    struct Case {
        int level;
        bool castleDone;
        int biome;
        int wantLevel;
        int wantBiome;
        int wantFlag;  // stored LoadNextBiome; -1: not written
        const char* line;
    };
    // Levels 0 to 3 step up by one and 4 goes back to 0; 7, past the last level, also goes to 0
    // and not to 8. The biome is written back as it was.
    const Case cases[] = {
        {0, false, 0, 1, 0, -1, "Level updated"},
        {1, false, 1, 2, 1, -1, "Level updated"},
        {2, false, 2, 3, 2, -1, "Level updated"},
        {3, false, 0, 4, 0, -1, "Level updated"},
        {4, false, 1, 0, 1, -1, "Level Reset"},
        {7, false, 0, 0, 0, -1, "Level Reset"},
        // A castle taken whole in battle leaves the road where it is: only the home castle moves it on.
        {2, true, 0, 3, 0, -1, "Level updated"},
        {4, true, 1, 0, 1, -1, "Level Reset"},
        {1, true, 2, 2, 2, -1, "Level updated"},
    };
    // The first frame loads the level from the store, so it has to pass before the loop sets
    // currentLevel and currentBiome by hand.
    Frame();
    for (const Case& c : cases) {
        // A fresh store for each case: a key left by an earlier one would hide a missing write,
        // and -1 would no longer mean not written.
        prefs = ff::MemoryPreferenceStore();
        stages->currentLevel = c.level;
        stages->currentBiome = c.biome;
        castle->currentPart = c.castleDone ? static_cast<int>(castle->allParts.size()) : 1;
        ff::LogCapture log;
        stages->UpdateLevel();
        std::string at = "level " + std::to_string(c.level) + " castle " + std::to_string(c.castleDone) + " biome " +
                         std::to_string(c.biome);
        EXPECT_EQ(prefs.GetInt("LevelCount", -1), c.wantLevel) << at;
        EXPECT_EQ(prefs.GetInt("Biome", -1), c.wantBiome) << at;
        EXPECT_EQ(prefs.GetInt("LoadNextBiome", -1), c.wantFlag) << at;
        EXPECT_EQ(stages->currentLevel, c.wantLevel) << at;
        EXPECT_EQ(log.Count(c.line), 1) << at;
    }
}

TEST_F(LevelsTest, StartLevelShowsTheStoredLevelsLayout) {
    WidenLevels(8);
    prefs.SetInt("LevelCount", 7);
    prefs.SetInt("Biome", 2);
    Frame();
    EXPECT_EQ(stages->currentLevel, 7);
    EXPECT_EQ(stages->currentBiome, 2);
    // With five layouts, level 7 shows layout 7 mod 5 = 2. The parentheses round the vector stop
    // the macro from splitting its list at the commas.
    EXPECT_EQ(ActiveLayouts(), (std::vector<bool>{false, false, true, false, false}));
}

TEST_F(LevelsTest, FirstStartPlaysLevelZeroWithLayoutZero) {
    WidenLevels(5);
    Frame();
    EXPECT_EQ(stages->currentLevel, 0);
    EXPECT_EQ(stages->currentBiome, 0);
    EXPECT_EQ(ActiveLayouts(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(gameManager->gameState, GameState::PLAYING);
}

TEST_F(LevelsTest, StoredLevelPastTheRecordsPlaysItsLayoutWinsToLevelZeroAndABadOnePlaysLevelZero) {
    struct Case {
        int stored;
        size_t errors;
    };
    // Level n plays layout and record n mod 5 and keeps its count, so its win resets the count; only a
    // negative count is refused (one line) for level 0.
    for (const Case& c : {Case{5, 0}, Case{10, 0}, Case{-3, 1}}) {
        // googletest has already run SetUp once and runs TearDown again after the body, so both
        // must bear these extra calls.
        SetUp();
        WidenLevels(5);
        prefs.SetInt("LevelCount", c.stored);
        ff::LogCapture log;
        Frame();
        EXPECT_EQ(log.Errors().size(), c.errors) << c.stored;
        if (c.errors) {
            EXPECT_TRUE(log.Contains("LevelCount " + std::to_string(c.stored))) << c.stored;
        }
        EXPECT_EQ(stages->currentLevel, c.errors ? 0 : c.stored) << c.stored;
        EXPECT_EQ(stages->LevelRecord(), 0) << c.stored;
        EXPECT_EQ(ActiveLayouts(), (std::vector<bool>{true, false, false, false, false})) << c.stored;
        // Starting does not write the count: even the refused -3 stays stored until UpdateLevel
        // replaces it, with 1 because play went on from level 0.
        EXPECT_EQ(prefs.GetInt("LevelCount", -1), c.stored);
        // The level is playable: the forts of level 0 are indexed and labelled.
        ASSERT_NE(stages->CurrentStage(), nullptr);
        EXPECT_EQ(stages->CurrentStage()->fortKdTree.Count(), 2);
        EXPECT_EQ(FortLabel(0), "3");
        stages->UpdateLevel();
        EXPECT_EQ(log.Count(c.errors ? "Level updated" : "Level Reset"), 1) << c.stored;
        EXPECT_EQ(prefs.GetInt("LevelCount", -1), c.errors ? 1 : 0) << c.stored;
        TearDown();
    }
}

TEST_F(LevelsTest, FortLabelsFollowPowerAndClearedFortsLeaveTheIndex) {
    // Set before the first frame, which writes the labels; forts 2 and 3 belong to stage 1.
    stages->levelInfo[0].stageInfo[1].fortPower = {5, 7};
    Frame();
    EXPECT_EQ(FortLabel(0), "3");
    EXPECT_EQ(FortLabel(1), "3");
    EXPECT_EQ(FortLabel(2), "5");  // every stage's labels are written at start
    EXPECT_EQ(FortLabel(3), "7");

    StageInfo& s = *stages->CurrentStage();
    s.fortPower[1] = 0;
    s.isCleared[1] = true;
    stages->UpdateFortCounter(1);
    EXPECT_EQ(FortLabel(1), "0");
    stages->UpdateFortCounter(5);  // no such fort: nothing happens
    stages->UpdateFortCounter(-1);
    stages->UpdateAllForts();
    EXPECT_EQ(FortLabel(1), "0");
    // One fort is left in the index, so a search from fort 1's own position has to answer fort 0.
    ASSERT_EQ(s.fortKdTree.Count(), 1);
    EXPECT_EQ(s.fortKdTree.FindClosest(forts[1]->transform().position()), &forts[0]->transform());
}

TEST_F(LevelsTest, CheckFortsIsTrueOnlyWhenEveryFortIsCleared) {
    Frame();
    StageInfo& s = *stages->CurrentStage();
    struct Case {
        std::vector<bool> cleared;
        bool want;
    };
    // The last case fixes the edge: a stage with an empty list counts as cleared.
    for (const Case& c : {Case{{false, false}, false}, Case{{true, false}, false}, Case{{false, true}, false},
                          Case{{true, true}, true}, Case{{}, true}}) {
        s.isCleared = c.cleared;
        EXPECT_EQ(stages->CheckForts(), c.want) << c.cleared.size();
    }
}

}  // namespace
}  // namespace fortfall
