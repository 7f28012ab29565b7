/*
 * Sends waves of enemies from the current stage's uncleared forts and keeps the stage's enemy list
 * in step with them. A named coroutine paces the waves; each wave places copies of the template by
 * the forts and adds them to the list that the halt and clean-up calls walk later. The stage is
 * looked up again through the StageManager at each call, so the work follows a change of stage.
 * Once spawned, an enemy heads for z = 0 by itself, and touching the cannon fails the level.
 */
#include "game/units/EnemyManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/cannon/PlayerController.h"
#include "game/flow/StageManager.h"

namespace fortfall {

void EnemyManager::StartSpawner() { StartRoutine("EnemyRoutine", EnemyRoutine()); }

// A pass takes one frame's delta off timer, not the time spent waiting. With timerVal 1 and a
// delta of 0.25, waves follow the steps to 0.75, 0.5 and 0.25; the step to 0 sends none and the
// next pass refills timer. Both branches await a frame, otherwise the loop could spin without
// handing control back.
ff::Routine EnemyManager::EnemyRoutine() {
    for (;;) {
        if (timer > 0.0f) {
            timer -= ff::Time::deltaTime();
            if (timer > 0.0f) {
                co_await ff::WaitSeconds(spawnDelay);
                GenerateEnemies();
            }
            co_await ff::NextFrame();
        } else {
            timer = timerVal;
            co_await ff::NextFrame();
        }
    }
}

void EnemyManager::GenerateEnemies() {
    StageManager* stages = StageManager::instance;
    StageInfo* stage = stages ? stages->CurrentStage() : nullptr;
    if (!stage || !stage->canSpawn || !enemyTemplate) return;
    ++wavesSent;
    // Index i ties the three lists together: a fort past the end of isCleared counts as uncleared,
    // one past the end of enemyAmount sends nobody.
    for (size_t i = 0; i < stage->spawnFort.size(); ++i) {
        if (i < stage->isCleared.size() && stage->isCleared[i]) continue;
        if (!stage->spawnFort[i] || i >= stage->enemyAmount.size()) continue;
        ff::Vec3 at = stage->spawnFort[i]->position() + ff::Vec3(0, 0, -2);
        for (int n = 0; n < stage->enemyAmount[i]; ++n) {
            ff::GameObject* enemy = ff::Instantiate(*enemyTemplate, at, enemyTemplate->transform().rotation());
            // A failed copy ends the whole wave, later forts included; enemies already made stay
            // listed.
            if (!enemy) return;
            if (stages->enemyAgents) enemy->transform().SetParent(stages->enemyAgents.Get(), true);
            stage->enemies.emplace_back(enemy);
        }
    }
}

void EnemyManager::StopGeneratingEnemies() { StopRoutine("EnemyRoutine"); }

void EnemyManager::StartAgain() { StartRoutine(StartAgainRoutine()); }

ff::Routine EnemyManager::StartAgainRoutine() {
    timer = timerVal;
    co_await ff::NextFrame();
    StartRoutine("EnemyRoutine", EnemyRoutine());
}

void EnemyManager::DestroyAllEnemies() {
    StageManager* stages = StageManager::instance;
    StageInfo* stage = stages ? stages->CurrentStage() : nullptr;
    if (!stage) return;
    for (auto& e : stage->enemies) {
        if (e) ff::Destroy(e.Get());
    }
    stage->enemies.clear();
}

void EnemyManager::RemoveAgent(ff::GameObject* enemy) {
    StageManager* stages = StageManager::instance;
    if (StageInfo* stage = stages ? stages->CurrentStage() : nullptr) {
        auto it = std::find_if(stage->enemies.begin(), stage->enemies.end(),
                               [enemy](const ff::Ref<ff::GameObject>& r) { return r.Get() == enemy; });
        // The entry goes at once but the object only after a delay, so a dying enemy is no longer
        // halted or cleared with the rest.
        if (it != stage->enemies.end()) stage->enemies.erase(it);
    }
    if (enemy) ff::Destroy(enemy, 0.4f);
}

void EnemyManager::EnemiesWin() {
    StageManager* stages = StageManager::instance;
    StageInfo* stage = stages ? stages->CurrentStage() : nullptr;
    if (!stage) return;
    for (auto& e : stage->enemies) {
        if (!e) continue;  // an enemy that reached the cannon is still listed
        if (auto* nav = e->GetComponent<ff::NavAgent>()) nav->isStopped = true;
    }
}

void EnemyAgent::Start() {
    rb = GetComponent<ff::Rigidbody>();
    navAgent = GetComponent<ff::NavAgent>();
    if (navAgent) navAgent->speed = moveSpeed;
    // Contacts run before first frames: a wave's enemy may already have been halted by a fight or a lost
    // level in the physics step before this one, and it must stay where it was halted.
    bool halted = navAgent && navAgent->isStopped;
    // This call clears isStopped, which is why the halt is read before it and set again after it.
    GoToDestination();
    if (halted) navAgent->isStopped = true;
}

void EnemyAgent::GoToDestination() {
    if (!navAgent) return;
    navAgent->isStopped = false;
    ff::Vec3 p = transform().position();
    navAgent->SetDestination(ff::Vec3(p.x, p.y, 0.0f));
}

void EnemyAgent::OnTriggerEnter(ff::Collider& other) {
    if (!other.gameObject().CompareTag("Cannon")) return;
    if (PlayerController::instance) PlayerController::instance->LevelFailed();
    ff::Destroy(&gameObject());
}

}  // namespace fortfall
