/*
 * Walks a battle scene's level records from the scene-wide lists down to levels, stages and forts,
 * and returns one text line per problem; an empty list means no check failed. It reads the
 * StageManager and changes nothing in it. A level without stages, or a stage without forts, ends
 * the checks on that record, and the walk goes on with the next.
 */
#include "game/flow/BattleChecks.h"

#include "game/flow/StageManager.h"

namespace fortfall {

std::vector<std::string> CheckBattle(const StageManager& stages) {
    std::vector<std::string> out;
    auto say = [&out](const std::string& where, const std::string& what) { out.push_back(where + ": " + what); };
    if (stages.levelInfo.empty()) say("StageManager", "no level records (levelInfo is empty)");
    if (stages.allLevels.empty()) say("StageManager", "no level layouts (allLevels is empty)");
    if (!stages.levelCastle) say("StageManager", "no level castle to storm (levelCastle)");
    for (size_t l = 0; l < stages.levelInfo.size(); ++l) {
        const LevelInfo& level = stages.levelInfo[l];
        const std::string at = "level " + std::to_string(l);
        if (level.stageInfo.empty()) {
            say(at, "has no stages");
            continue;
        }
        // currentStage is an index from 0: a level with 3 stages accepts 0 to 2, and 3 is
        // reported. The stages are still checked afterwards, since the loop does not depend on it.
        if (level.currentStage < 0 || static_cast<size_t>(level.currentStage) >= level.stageInfo.size()) {
            say(at, "starts at stage " + std::to_string(level.currentStage) + " of " + std::to_string(level.stageInfo.size()));
        }
        for (size_t k = 0; k < level.stageInfo.size(); ++k) {
            const StageInfo& stage = level.stageInfo[k];
            const std::string here = at + " stage " + std::to_string(k);
            // With 3 stages this is true at k = 2 alone. The stored flag must agree both ways, so
            // a missing mark and an early one are both reported.
            bool last = k + 1 == level.stageInfo.size();
            if (stage.isLast != last) say(here, last ? "is the last stage but not marked isLast" : "is marked isLast before the end");
            if (!last && !stage.cannonPos) say(here, "has no cannonPos to move the cannon on to");
            size_t forts = stage.spawnFort.size();
            if (forts == 0) {
                say(here, "has no forts: it can never be cleared");
                continue;
            }
            // The lists run in parallel by fort number. A mismatch does not stop the walk, so the
            // reads below test their index first.
            if (stage.fortPower.size() != forts || stage.isCleared.size() != forts || stage.enemyAmount.size() != forts) {
                say(here, std::to_string(forts) + " forts but " + std::to_string(stage.fortPower.size()) + " fortPower, " +
                              std::to_string(stage.isCleared.size()) + " isCleared and " + std::to_string(stage.enemyAmount.size()) +
                              " enemyAmount entries");
            }
            bool standing = false;
            for (size_t f = 0; f < forts; ++f) {
                if (!stage.spawnFort[f]) say(here, "fort " + std::to_string(f) + " names no object");
                // A fort without an isCleared entry counts as standing, as it does in
                // StageManager::UpdateAllForts.
                if (f >= stage.isCleared.size() || !stage.isCleared[f]) standing = true;
                if (f < stage.enemyAmount.size() && (stage.enemyAmount[f] < 0 || stage.enemyAmount[f] > kMaxEnemiesPerWave)) {
                    say(here, "fort " + std::to_string(f) + " sends " + std::to_string(stage.enemyAmount[f]) +
                                  " enemies a wave (0 to " + std::to_string(kMaxEnemiesPerWave) + ")");
                }
            }
            // A stage moves on when a fort falls and the rest are down: with none standing, none can fall.
            if (!standing) say(here, "every fort is already cleared: the stage can never move on");
        }
    }
    return out;
}

}  // namespace fortfall
