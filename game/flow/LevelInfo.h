// The level and stage records of a battle scene, filled in the scene data. Entry k of a stage's spawnFort,
// fortPower, isCleared and enemyAmount describes fort number k.
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/flow/KdTree.h"

namespace fortfall {

struct StageInfo {
    std::string name;
    std::vector<ff::Ref<ff::GameObject>> enemies;
    std::vector<ff::Ref<ff::Transform>> spawnFort;
    std::vector<int> fortPower;
    std::vector<bool> isCleared;
    ff::Ref<ff::Transform> cannonPos;
    ff::Ref<ff::GameObject> stageObstacles;
    bool isLast = false;
    bool canSpawn = true;
    std::vector<int> enemyAmount;
    // Not scene data: every stage starts with an empty index.
    KdTree<ff::Transform> fortKdTree{false};

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("spawnFort", spawnFort);
        v("fortPower", fortPower);
        v("isCleared", isCleared);
        v("cannonPos", cannonPos);
        v("stageObstacles", stageObstacles);
        v("isLast", isLast);
        v("canSpawn", canSpawn);
        v("enemyAmount", enemyAmount);
    }

    int FortIndex(const ff::Transform* fort) const {
        for (size_t i = 0; i < spawnFort.size(); ++i) {
            if (spawnFort[i].Get() == fort) return static_cast<int>(i);
        }
        return -1;
    }
    bool ValidFort(int k) const { return k >= 0 && static_cast<size_t>(k) < spawnFort.size(); }
};

struct LevelInfo {
    std::string name;
    int currentStage = 0;
    std::vector<StageInfo> stageInfo;
    bool canCaptureCastlePart = false;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("currentStage", currentStage);
        v("stageInfo", stageInfo);
        v("canCaptureCastlePart", canCaptureCastlePart);
    }
};

}  // namespace fortfall
