// The scene's levels: lays out the saved level, keeps fort labels and the per-stage nearest-fort indexes
// up to date, tells whether the current stage is cleared, and advances the level and biome after a win.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/castles/CastleScript.h"
#include "game/flow/LevelInfo.h"

namespace fortfall {

class StageManager : public ff::Component {
    FF_COMPONENT(StageManager)
public:
    inline static StageManager* instance = nullptr;

    int currentLevel = 0;
    std::vector<LevelInfo> levelInfo;
    ff::Ref<ff::Transform> agents;
    ff::Ref<ff::Transform> enemyAgents;
    std::vector<ff::Ref<ff::GameObject>> allLevels;
    ff::Ref<CastleScript> levelCastle;
    int currentBiome = 0;
    bool changingLevel = false;

    template <class V>
    void Fields(V& v) {
        v("currentLevel", currentLevel);
        v("levelInfo", levelInfo);
        v("agents", agents);
        v("enemyAgents", enemyAgents);
        v("allLevels", allLevels);
        v("levelCastle", levelCastle);
        v("currentBiome", currentBiome);
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void StartLevel();
    void UpdateAllForts();
    void UpdateFortCounter(int index);
    bool CheckForts();
    void UpdateLevel();

    // The current level and stage records, or null when the scene holds none for the counters.
    LevelInfo* CurrentLevel();
    // Which of `levelInfo` the level plays: `currentLevel`, or where the scene holds fewer records (the
    // test menu stores counts up to 9), the count taken round them; -1 without records.
    int LevelRecord() const;
    StageInfo* CurrentStage();
    // A stored level or layout index outside the lists of this scene is reported once and played as 0.
    int ValidLayoutIndex(int index, std::string_view key);

private:
    void SetFortLabel(const StageInfo& stage, int k);
    // A stage's obstacles go when it is cleared, the earlier stages' already gone: the navigation meshes of
    // what is left then are built while the level loads, so that no frame of play builds one.
    void PrebuildStageMeshes();
};

}  // namespace fortfall
