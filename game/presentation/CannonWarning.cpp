#include "game/presentation/CannonWarning.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/haptics/HapticsGlobal.h"
#include "game/cannon/PlayerController.h"
#include "game/flow/GameManager.h"
#include "game/flow/StageManager.h"
#include "game/presentation/AudioManager.h"

namespace fortfall {

void CannonWarning::Awake() { instance = this; }

void CannonWarning::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void CannonWarning::Start() { ShowEdge(false, 0.0f); }

float CannonWarning::ClosestEnemyAhead(const StageInfo& stage, float cannonZ) {
    float closest = std::numeric_limits<float>::max();
    for (const auto& e : stage.enemies) {
        // An enemy that reached the cannon is still listed, already gone; one killed in a fight is not.
        if (!e || !e->activeInHierarchy()) continue;
        closest = std::min(closest, e->transform().position().z - cannonZ);
    }
    return closest;
}

void CannonWarning::Update() {
    GameManager* game = GameManager::instance;
    PlayerController* pc = PlayerController::instance;
    StageManager* stages = StageManager::instance;
    StageInfo* stage = stages ? stages->CurrentStage() : nullptr;
    // Only a battle being fought warns: a stage change, the storm and both outcomes end it at once.
    bool playing = game && game->gameState == GameState::PLAYING && pc && pc->cannon && stage;
    float ahead = playing ? ClosestEnemyAhead(*stage, pc->cannon->position().z) : std::numeric_limits<float>::max();
    bool danger = ahead < warnDistance;
    if (!danger) {
        _warning = false;
        _clearFor += ff::Time::deltaTime();
        if (_clearFor >= rearmSeconds) _armed = true;
        ShowEdge(false, 0.0f);
        return;
    }
    _clearFor = 0.0f;
    if (!_warning) _phase = 0.0f;
    _warning = true;
    if (_armed) {
        _armed = false;
        ++_sounded;
        if (AudioManager::instance) AudioManager::instance->Play("Warning", 0.0f);
        ff::Haptics().Play(ff::HapticPattern::Warning);
    }
    float closeness = std::clamp(1.0f - std::max(ahead, 0.0f) / std::max(warnDistance, 0.01f), 0.0f, 1.0f);
    _phase += ff::Time::deltaTime() * pulsesPerSecond * (1.0f + closeness);
    ShowEdge(true, closeness);
}

void CannonWarning::ShowEdge(bool on, float closeness) {
    ff::CanvasGroup* group = edge.Get();
    if (!group) return;
    if (group->gameObject().activeSelf() != on) group->gameObject().SetActive(on);
    if (!on) return;
    // Starts half lit and brightens as the enemy nears; the pulse never lets it go dark.
    float pulse = 0.5f + 0.5f * std::sin(_phase * 6.2831853f);
    group->SetAlpha((0.55f + 0.45f * closeness) * (0.7f + 0.3f * pulse));
}

}  // namespace fortfall
