// Level data that loads but can never be played to its end is refused by the scene check, one line per
// problem naming the level, stage and fort.
#include <functional>

#include "BattleFixture.h"
#include "game/flow/BattleChecks.h"

namespace fortfall {
namespace {

class BattleChecksTest : public test::BattleFixture {};

TEST_F(BattleChecksTest, UnplayableLevelDataIsNamed) {
    // The untouched fixture must pass first, so that a problem found below can be put down to the
    // spoiling.
    EXPECT_TRUE(CheckBattle(*stages).empty());
    // Pairs one edit that breaks the level data with a piece of the text the check must then
    // report.
    struct Case {
        const char* message;
        std::function<void(StageManager&)> spoil;
    };
    const Case cases[] = {
        {"no level records", [](StageManager& s) { s.levelInfo.clear(); }},
        {"level 0: has no stages", [](StageManager& s) { s.levelInfo[0].stageInfo.clear(); }},
        {"level 0: starts at stage 5 of 2", [](StageManager& s) { s.levelInfo[0].currentStage = 5; }},
        {"level 0 stage 1: has no forts", [](StageManager& s) {
             auto& st = s.levelInfo[0].stageInfo[1];
             st.spawnFort.clear();
         }},
        {"level 0 stage 0: 2 forts but 1 fortPower", [](StageManager& s) { s.levelInfo[0].stageInfo[0].fortPower.pop_back(); }},
        {"level 0 stage 0: fort 1 names no object", [](StageManager& s) { s.levelInfo[0].stageInfo[0].spawnFort[1] = {}; }},
        {"level 0 stage 1: every fort is already cleared", [](StageManager& s) { s.levelInfo[0].stageInfo[1].isCleared = {true, true}; }},
        {"fort 0 sends 100000 enemies a wave", [](StageManager& s) { s.levelInfo[0].stageInfo[0].enemyAmount[0] = 100000; }},
        {"level 0 stage 0: is marked isLast before the end", [](StageManager& s) { s.levelInfo[0].stageInfo[0].isLast = true; }},
        {"no level castle", [](StageManager& s) { s.levelCastle = {}; }},
    };
    for (const Case& c : cases) {
        // Each edit damages the stages for good, so every case gets a freshly built battle. The
        // test framework has already called SetUp once before the loop and calls TearDown once
        // more after it, so both must bear being run twice in a row.
        SetUp();
        c.spoil(*stages);
        std::vector<std::string> problems = CheckBattle(*stages);
        // Also guards the problems.front() call below, which needs at least one entry.
        ASSERT_FALSE(problems.empty()) << c.message;
        bool named = false;
        // One edit may cause several problems, so the expected text may stand in any of them and
        // need only be part of the line.
        for (const std::string& p : problems) named = named || p.find(c.message) != std::string::npos;
        EXPECT_TRUE(named) << c.message << " not in: " << problems.front();
        TearDown();
    }
}

}  // namespace
}  // namespace fortfall
