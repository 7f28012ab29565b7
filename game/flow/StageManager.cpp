/*
 * Chooses the level record and layout a battle plays from the stored counts, keeps fort labels and
 * nearest-fort indexes in line with the records, and stores the progress after a win. Start runs
 * StartLevel before UpdateAllForts because the current stage depends on the count settled there.
 * Other methods reach the records through CurrentLevel and CurrentStage, which answer null when
 * the counters name nothing. UpdateLevel changes the count but not the layout on show, which is
 * chosen in StartLevel.
 */
#include "game/flow/StageManager.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/prefs/Prefs.h"
#include "game/castles/CastleScript.h"
#include "game/economy/SaveKeys.h"
#include "game/economy/ShopUnlocks.h"
#include "game/flow/GameManager.h"
#include "game/presentation/Labels.h"
#include "game/ui/UiManager.h"

namespace fortfall {

void StageManager::Awake() { instance = this; }

void StageManager::OnDestroy() {
    // Clears the pointer only if it is still this object, so a manager that has since registered
    // itself stays reachable.
    if (instance == this) instance = nullptr;
}

void StageManager::Start() {
    if (ff::SceneManager::ActiveBuildIndex() == kHomeScene) return;
    StartLevel();
    UpdateAllForts();
}

// Gives -1 only when there are no layouts at all, so callers must test for it before indexing.
// With three layouts, index 4 is logged and becomes 0.
int StageManager::ValidLayoutIndex(int index, std::string_view key) {
    if (index >= 0 && static_cast<size_t>(index) < allLevels.size()) return index;
    if (allLevels.empty()) return -1;
    ff::Log::Error("stored " + std::string(key) + " " + std::to_string(index) + " names no level layout of this scene (it has " +
                   std::to_string(allLevels.size()) + "); showing layout 0");
    return 0;
}

void StageManager::StartLevel() {
    // Test mode leaves before the stored counts are read, so currentLevel and the active layouts
    // stay as they are.
    if (GameManager::instance && GameManager::instance->testMode) return;
    currentLevel = ff::Prefs::GetInt(SaveKeys::LevelCount, 0);
    currentBiome = UiManager::ValidBiome(ff::Prefs::GetInt(SaveKeys::Biome, 0));
    // The count stays as stored, so that a win from a count past the last level resets it; the record and
    // the layout played are taken round the scene's lists (level n plays layout n mod 5).
    if (currentLevel < 0 || levelInfo.empty()) {
        ff::Log::Error("stored LevelCount " + std::to_string(currentLevel) + " names no level record of this scene (it has " +
                       std::to_string(levelInfo.size()) + "); playing level 0");
        currentLevel = 0;
    }
    // All layouts go off first, so one left on in the scene data cannot show beside the chosen
    // one.
    for (auto& level : allLevels) {
        if (level) level->SetActive(false);
    }
    int layout = ValidLayoutIndex(currentLevel % 5, "LevelCount");
    if (layout >= 0 && allLevels[static_cast<size_t>(layout)]) allLevels[static_cast<size_t>(layout)]->SetActive(true);
    PrebuildStageMeshes();
}

// The list grows from stage to stage: obstacles A, B and C give meshes without A, without A and B,
// and without all three. A stage with no obstacles changes nothing and needs no mesh of its own.
// It relies on currentLevel being settled already.
void StageManager::PrebuildStageMeshes() {
    LevelInfo* level = CurrentLevel();
    if (!level) return;
    std::vector<ff::GameObject*> gone;
    for (StageInfo& stage : level->stageInfo) {
        if (!stage.stageObstacles) continue;
        gone.push_back(stage.stageObstacles.Get());
        ff::NavSystem::Get().PrebuildMesh(gone);
    }
}

int StageManager::LevelRecord() const {
    if (currentLevel < 0 || levelInfo.empty()) return -1;
    // With five records, a count of 7 plays record 2.
    return currentLevel % static_cast<int>(levelInfo.size());
}

LevelInfo* StageManager::CurrentLevel() {
    int record = LevelRecord();
    if (record < 0) return nullptr;
    return &levelInfo[static_cast<size_t>(record)];
}

StageInfo* StageManager::CurrentStage() {
    LevelInfo* level = CurrentLevel();
    if (!level || level->currentStage < 0 || static_cast<size_t>(level->currentStage) >= level->stageInfo.size()) return nullptr;
    return &level->stageInfo[static_cast<size_t>(level->currentStage)];
}

void StageManager::SetFortLabel(const StageInfo& stage, int k) {
    // k is not checked against spawnFort here; both callers make sure it is in range. A missing
    // fort or power leaves the label as it was.
    ff::Transform* fort = stage.spawnFort[static_cast<size_t>(k)].Get();
    if (!fort || static_cast<size_t>(k) >= stage.fortPower.size()) return;
    SetLabelText(fort->gameObject(), std::to_string(stage.fortPower[static_cast<size_t>(k)]));
}

void StageManager::UpdateAllForts() {
    if (StageInfo* current = CurrentStage()) current->fortKdTree.Clear();
    for (auto& level : levelInfo) {
        for (auto& stage : level.stageInfo) {
            for (size_t k = 0; k < stage.spawnFort.size(); ++k) {
                SetFortLabel(stage, static_cast<int>(k));
                bool cleared = k < stage.isCleared.size() && stage.isCleared[k];
                // Cleared forts stay out of the index so that a nearest search cannot return them.
                // Empty references stay out too, because the tree would place them at the origin.
                if (!cleared && stage.spawnFort[k]) stage.fortKdTree.Add(stage.spawnFort[k].Get());
            }
        }
    }
}

void StageManager::UpdateFortCounter(int index) {
    StageInfo* stage = CurrentStage();
    if (stage && stage->ValidFort(index)) SetFortLabel(*stage, index);
}

bool StageManager::CheckForts() {
    StageInfo* stage = CurrentStage();
    // No current stage counts as cleared, and so does a stage whose isCleared list is empty.
    if (!stage) return true;
    for (bool cleared : stage->isCleared) {
        if (!cleared) return false;
    }
    return true;
}

void StageManager::UpdateLevel() {
    // The count runs 0, 1, 2, 3, 4 and back to 0: a win at 3 stores 4, and a win at 4 or any
    // higher count stores 0.
    if (currentLevel > 3) {
        ff::Log::Info("Level Reset");
        currentLevel = 0;
    } else {
        ff::Log::Info("Level updated");
        currentLevel += 1;
    }
    // A level castle taken whole in battle opens the next item of each shop list. The road to the next
    // biome runs through the home castle alone (its fifth part built): "Biome" and "CurrentCastle" move
    // together, so the castle shown at home is always the one the battles storm.
    CastleScript* castle = levelCastle.Get();
    if (castle && castle->currentPart == static_cast<int>(castle->allParts.size()) && !castle->takenAtStart) {
        if (ShopUnlocks::instance) ShopUnlocks::instance->unlockNextItem();
    }
    // No step above changes currentBiome, so a win stores the biome already held and only the
    // count moves.
    ff::Prefs::SetInt(SaveKeys::Biome, currentBiome);
    ff::Prefs::SetInt(SaveKeys::LevelCount, currentLevel);
}

}  // namespace fortfall
