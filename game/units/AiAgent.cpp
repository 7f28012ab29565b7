#include "game/units/AiAgent.h"

#include "engine/core/Engine.h"
#include "engine/haptics/HapticsGlobal.h"
#include "engine/tween/Tween.h"
#include "game/cannon/GateMultiplier.h"
#include "game/cannon/PlayerController.h"
#include "game/cannon/PortalScript.h"
#include "game/flow/RunStats.h"
#include "game/flow/StageManager.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/ParticleManager.h"
#include "game/units/EnemyManager.h"

namespace fortfall {

void AiAgent::Awake() {
    rb = GetComponent<ff::Rigidbody>();
    navAgent = GetComponent<ff::NavAgent>();
}

void AiAgent::Start() { StartRoutine(StartUp()); }

ff::Routine AiAgent::StartUp() {
    if (navAgent) navAgent->speed = moveSpeed;
    if (!isnew) co_await ff::NextFrame();
    readyToRun = true;
    GoToDestination();
}

void AiAgent::GoToDestination() {
    if (!navAgent || !myDest) return;  // no standing fort: nothing to walk to
    navAgent->isStopped = false;
    navAgent->SetDestination(myDest->transform().position());
}

bool AiAgent::HasInteracted(const ff::GameObject& gate) const {
    for (auto& g : interactedGates) {
        if (g.Get() == &gate) return true;
    }
    return false;
}

void AiAgent::OnTriggerEnter(ff::Collider& other) {
    ff::GameObject& go = other.gameObject();
    if (go.CompareTag("MultiplierGate") && !HasInteracted(go)) {
        interactedGates.emplace_back(&go);
        if (auto* gate = go.GetComponent<GateMultiplier>()) MakeNewAgents(*gate);
        return;
    }
    if (go.CompareTag("Portal")) {
        auto* portal = go.GetComponent<PortalScript>();
        ff::Tweens::KillTransformTweens(transform());
        if (portal && portal->portalOut) transform().SetPosition(portal->portalOut->position());
    }
}

void AiAgent::OnCollisionEnter(ff::Collider& other) {
    ff::GameObject& go = other.gameObject();
    if (go.CompareTag("Enemy")) {
        if (isHit) return;
        if (agentType == AgentType::NORMAL) {
            other.SetEnabled(false);
            for (auto* own : gameObject().GetComponents<ff::Collider>()) {
                if (!own->isTrigger) own->SetEnabled(false);
            }
            isHit = true;
        }
        StartRoutine(FightEnemy(go.GetComponent<ff::NavAgent>()));
    } else if (go.CompareTag("Castle")) {
        StartRoutine(CaptureCastle());
    } else if (go.CompareTag("SpawnFort")) {
        if (!hasHitSpawner) StartRoutine(DestroySpawnFort());
        hasHitSpawner = true;
    }
}

int AiAgent::FormationFor(int value) const {
    for (size_t k = 0; k < spawnPositions.size(); ++k) {
        const ff::GameObject* formation = spawnPositions[k].Get();
        if (formation && formation->transform().childCount() == value) return static_cast<int>(k);
    }
    return -1;
}

bool AiAgent::FormationPoint(int k, int i, ff::Vec3& at) const {
    if (k < 0 || static_cast<size_t>(k) >= spawnPositions.size()) return false;
    const ff::GameObject* formation = spawnPositions[static_cast<size_t>(k)].Get();
    const ff::Transform* point = formation ? formation->transform().GetChild(i) : nullptr;
    if (!point) return false;
    // The shared sets' roots stand at the origin, unturned and unscaled, so this is the sum the points of a
    // formation nested in the agent come to, step for step: a clone lands on the same bits either way.
    at = point->IsChildOf(transform()) ? point->position() : transform().TransformPoint(point->position());
    return true;
}

void AiAgent::MakeNewAgents(GateMultiplier& gate) {
    PlayerController* pc = PlayerController::instance;
    StageManager* stages = StageManager::instance;
    ff::Ref<ff::GameObject> gateObject(&gate.gameObject());
    bool formationOk = gate.index >= 0 && static_cast<size_t>(gate.index) < spawnPositions.size() &&
                       spawnPositions[static_cast<size_t>(gate.index)];
    // A clone passing a gate while its own body is still popping in would hand the copies a partial
    // size to grow to (down to 0: invisible clones). Finish the pop first, so the copies grow to full.
    if (body) ff::Tweens::KillTransformTweens(body->transform(), true);
    for (int i = 0; i < gate.multiplierValue && formationOk; ++i) {
        ff::Vec3 at;
        if (!FormationPoint(gate.index, i, at)) break;  // fewer points than the gate's value
        ff::GameObject* copy = ff::Instantiate(gameObject(), at, transform().rotation());
        if (!copy) break;
        auto* clone = copy->GetComponent<AiAgent>();
        if (clone && clone->body) {
            ff::Transform& b = clone->body->transform();
            ff::Vec3 full = b.localScale();
            b.SetLocalScale(ff::Vec3(0.0f));
            // A pop the eye catches: a quarter second with a little overshoot.
            ff::Tweens::Scale(b, full, 0.25f).SetEase(ff::Ease::OutBack);
        }
        if (stages && stages->agents) copy->transform().SetParent(stages->agents.Get(), true);
        if (clone) {
            clone->isnew = true;
            clone->interactedGates.push_back(gateObject);
        }
        ++RunStats::clonesMade;
        if (pc) {
            pc->totalAgents.emplace_back(copy);
            RunStats::NoteAlive(static_cast<int>(pc->totalAgents.size()));
        }
    }
    gate.Passed(formationOk ? gate.multiplierValue - 1 : 0);
    if (pc) pc->RemoveAgent(&gameObject());
    else ff::Destroy(&gameObject());
}

ff::Routine AiAgent::FightEnemy(ff::Ref<ff::NavAgent> enemy) {
    if (navAgent) navAgent->isStopped = true;
    if (enemy) enemy->isStopped = true;
    AudioManager* audio = AudioManager::instance;
    if (audio && audio->burstSound && !audio->burstSound->isPlaying()) audio->burstSound->Play();
    // A hit puff where the two meet, and a red one where the enemy falls.
    ParticleManager* effects = ParticleManager::instance;
    if (effects && effects->burstBlue && burstPos) {
        ff::Instantiate(*effects->burstBlue, burstPos->transform().position(), ff::QuatIdentity());
    }
    co_await ff::WaitSeconds(0.3f);
    if (enemy && effects && effects->burstRed) {
        ff::Instantiate(*effects->burstRed, enemy->transform().position() + ff::Vec3(0.0f, 0.6f, 0.0f), ff::QuatIdentity());
    }
    if (enemy && EnemyManager::instance) EnemyManager::instance->RemoveAgent(&enemy->gameObject());
    if (agentType == AgentType::GIANT) {
        if (!canGiantDie) {
            canGiantDie = true;
            GoToDestination();
            co_return;
        }
        isHit = true;
    }
    ff::Haptics().Play(ff::HapticPattern::Success);
    if (PlayerController::instance) PlayerController::instance->RemoveAgent(&gameObject());
    else ff::Destroy(&gameObject());
}

}  // namespace fortfall
