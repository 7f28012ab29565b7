// The enemy spawner of a battle scene: while it runs, every uncleared fort of the current stage sends its
// number of enemies down the field at each wave. Also the clean-up operations other parts use.
#pragma once

#include "engine/core/Component.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"

namespace fortfall {

class EnemyManager : public ff::Component {
    FF_COMPONENT(EnemyManager)
public:
    inline static EnemyManager* instance = nullptr;

    ff::Ref<ff::GameObject> enemyTemplate;
    int enemyCounter = 0;
    bool allEnemiesSpawned = false;
    int enemyAmount = 0;
    float spawnDelay = 3.0f;
    float timer = 1.0f;
    float timerVal = 1.0f;

    template <class V>
    void Fields(V& v) {
        v("enemyTemplate", enemyTemplate);
        v("enemyCounter", enemyCounter);
        v("allEnemiesSpawned", allEnemiesSpawned);
        v("enemyAmount", enemyAmount);
        v("spawnDelay", spawnDelay);
        v("timer", timer);
        v("timerVal", timerVal);
    }
    static void Methods(ff::MethodTable<EnemyManager>& m) {
        m("StartSpawner", &EnemyManager::StartSpawner);
        m("StopGeneratingEnemies", &EnemyManager::StopGeneratingEnemies);
        m("StartAgain", &EnemyManager::StartAgain);
        m("DestroyAllEnemies", &EnemyManager::DestroyAllEnemies);
        m("EnemiesWin", &EnemyManager::EnemiesWin);
    }

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    void StartSpawner();
    ff::Routine EnemyRoutine();
    void StopGeneratingEnemies();
    void StartAgain();
    ff::Routine StartAgainRoutine();
    void DestroyAllEnemies();
    void RemoveAgent(ff::GameObject* enemy);
    void EnemiesWin();

    int wavesSent = 0;

private:
    void GenerateEnemies();
};

// One enemy: walks along the field to the line z = 0 keeping its x; touching the cannon loses the level.
class EnemyAgent : public ff::Component {
    FF_COMPONENT(EnemyAgent)
public:
    ff::Ref<ff::GameObject> burstPos;
    float moveSpeed = 2.0f;
    std::vector<ff::Ref<ff::GameObject>> spawnPositions;

    template <class V>
    void Fields(V& v) {
        v("burstPos", burstPos);
        v("moveSpeed", moveSpeed);
        v("spawnPositions", spawnPositions);
    }

    void Start() override;
    void OnTriggerEnter(ff::Collider& other) override;
    void GoToDestination();

private:
    ff::Ref<ff::Rigidbody> rb;
    ff::Ref<ff::NavAgent> navAgent;
};

}  // namespace fortfall
