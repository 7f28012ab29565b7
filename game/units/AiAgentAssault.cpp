// The fort assault and the castle storm of an agent: the battle's progress engine. Fort power, cleared
// flags, the stage index, castle part damage and captured parts change here, and the game state is
// switched between PLAYING and IDLE around a stage change.
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/haptics/HapticsGlobal.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponent.h"
#include "game/cannon/PlayerController.h"
#include "game/castles/CastleScript.h"
#include "game/castles/CastleStorm.h"
#include "game/economy/SaveKeys.h"
#include "game/flow/GameManager.h"
#include "game/flow/RunStats.h"
#include "game/flow/StageManager.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/Labels.h"
#include "game/presentation/CoinAnimation.h"
#include "game/presentation/ParticleManager.h"
#include "game/ui/UiManager.h"
#include "game/units/AiAgent.h"
#include "game/units/EnemyManager.h"

namespace fortfall {
namespace {

void SetState(GameState state) {
    if (GameManager::instance) GameManager::instance->gameState = state;
}

void Play(const char* sound) {
    if (AudioManager::instance) AudioManager::instance->Play(sound, 0.0f);
}

// A clip that is still playing is left to finish, so agents arriving close together share one
// sound instead of restarting it.
void PlayDiamondSound() {
    AudioManager* audio = AudioManager::instance;
    if (audio && audio->diamondClip && !audio->diamondClip->isPlaying()) audio->diamondClip->Play();
}

// The routine runs on the animation component, not on the agent, because both assault routines
// remove their agent right after asking for a flight.
void FlyIcons(ff::GameObject* from, ff::Ref<ff::GameObject> pivot, int amount, bool coins) {
    CoinAnimation* anim = CoinAnimation::instance;
    if (!anim || !from || !pivot) return;
    anim->StartRoutine(anim->Animate(from, pivot->transform().position(), amount, coins));
}

void SetActiveAt(std::vector<ff::Ref<ff::GameObject>>& list, int index) {
    if (index >= 0 && static_cast<size_t>(index) < list.size() && list[static_cast<size_t>(index)]) {
        list[static_cast<size_t>(index)]->SetActive(true);
    }
}

// What a fort assault records once its wait is over, so that every later step of it (including the
// callbacks of the fort's sinking and the stage-clear sequence) works on the same level and stage.
struct Assault {
    ff::Ref<StageManager> stages;
    int level = 0;
    int stage = 0;
    int fort = -1;

    // Looks the stage up afresh at each call; null when the manager is gone or an index is out of
    // range. The result points into the manager's lists, so the delayed callbacks keep the Assault
    // by value and ask again instead of holding the pointer.
    StageInfo* Stage() const {
        StageManager* s = stages.Get();
        if (!s || level < 0 || static_cast<size_t>(level) >= s->levelInfo.size()) return nullptr;
        auto& li = s->levelInfo[static_cast<size_t>(level)];
        if (stage < 0 || static_cast<size_t>(stage) >= li.stageInfo.size()) return nullptr;
        return &li.stageInfo[static_cast<size_t>(stage)];
    }
};

// Moves the cannon on in two chained tweens: after a delay of 1 s it slides to x = 0 in 0.5 s,
// then takes 1.5 s to reach cannonPos, about 3 s in all. Spawning and PLAYING come back only when
// the second move ends.
void StageCleared(const Assault& a) {
    PlayerController* pc = PlayerController::instance;
    if (!pc || !pc->cannon) return;
    ff::Transform& cannon = *pc->cannon;
    ff::Tweens::MoveX(cannon, 0.0f, 0.5f)
        .SetDelay(1.0f)
        .OnStart([a] {
            StageManager* s = a.stages.Get();
            // A second clear that arrives while the cannon is still moving finds changingLevel set
            // and does not raise currentStage again.
            if (s && !s->changingLevel) {
                s->changingLevel = true;
                if (static_cast<size_t>(a.level) < s->levelInfo.size()) s->levelInfo[static_cast<size_t>(a.level)].currentStage += 1;
            }
            if (CameraManager* cams = CameraManager::instance) {
                cams->CurrentCamera();
                if (cams->activeCam) cams->activeCam->SetActive(true);
            }
        })
        .OnComplete([a] {
            PlayerController* pc2 = PlayerController::instance;
            // `a.stage` is still the number of the cleared stage although currentStage has gone
            // up, so cannonPos is read from the stage just won.
            StageInfo* s = a.Stage();
            if (!pc2 || !pc2->cannon || !s || !s->cannonPos) return;
            ff::Tweens::Move(*pc2->cannon, s->cannonPos->position(), 1.5f)
                .OnStart([] {
                    PlayerController* p = PlayerController::instance;
                    if (p && p->cannonBase) ff::TweenComponent::RestartById(p->cannonBase->gameObject(), "Rotate90");
                })
                .OnComplete([a] {
                    if (StageManager* st = a.stages.Get()) st->changingLevel = false;
                    PlayerController* p = PlayerController::instance;
                    if (p && p->cannonBase) ff::TweenComponent::RestartById(p->cannonBase->gameObject(), "Rotate0");
                    if (EnemyManager* e = EnemyManager::instance) e->StartRoutine(e->StartAgainRoutine());
                    if (p) p->canSpawn = true;
                    SetState(GameState::PLAYING);
                });
        });
}

// Runs as the fort begins to sink. The fort is already marked cleared, so if no other stands the
// state goes IDLE and the waves stop now, not a second later in FortFallEnd. Coins are paid for
// each fallen fort: 25 goes to the animation, 50 to the counter.
void FortFallStart(const Assault& a, ff::GameObject* fort) {
    StageManager* s = a.stages.Get();
    if (s && s->CheckForts()) {
        SetState(GameState::IDLE);
        if (EnemyManager::instance) EnemyManager::instance->StopGeneratingEnemies();
    }
    Play("CoinReward");
    if (UiManager* ui = UiManager::instance) {
        FlyIcons(fort, ui->coinPivot, 25, true);
        ui->UpdateCoinsCounter(50);
    }
}

// Chooses what follows a fall. With forts still standing, their data is refreshed before the
// agents get a new destination. With none left, the last stage keeps the agents for the castle and
// returns early; another stage destroys them and hands over to StageCleared.
void FortFallEnd(const Assault& a) {
    Play("CoinCollectImpact");
    StageManager* s = a.stages.Get();
    PlayerController* pc = PlayerController::instance;
    if (!s) return;
    if (!s->CheckForts()) {
        s->UpdateAllForts();
        if (pc) pc->GoToDestination();
        return;
    }
    SetState(GameState::IDLE);
    StageInfo* stage = a.Stage();
    if (stage && stage->stageObstacles) stage->stageObstacles->SetActive(false);
    if (EnemyManager::instance) EnemyManager::instance->DestroyAllEnemies();
    if (stage && stage->isLast) {
        if (pc) pc->CaptureCastle();
        if (CameraManager* cams = CameraManager::instance; cams && cams->winCam) cams->winCam->SetActive(true);
        ff::Log::Info("Last Stage Cleared");
        return;
    }
    if (pc) pc->DestroyAllAgents();
    StageCleared(a);
}

}  // namespace

// One agent's hit on its fort: after 0.4 s it takes one point of power, may start the fort's fall,
// pays one diamond and is removed. OnCollisionEnter starts this once per agent, guarded by
// hasHitSpawner.
ff::Routine AiAgent::DestroySpawnFort() {
    if (navAgent) navAgent->isStopped = true;
    co_await ff::WaitSeconds(0.4f);
    Assault a;
    a.stages = StageManager::instance;
    StageManager* stages = a.stages.Get();
    if (stages) {
        a.level = stages->LevelRecord();
        if (LevelInfo* li = stages->CurrentLevel()) a.stage = li->currentStage;
    }
    a.fort = myEnemyFort;
    StageInfo* S = a.Stage();
    // An agent sent off while no fort stood (fort number -1) takes nothing off any fort.
    if (S && S->ValidFort(a.fort) && static_cast<size_t>(a.fort) < S->fortPower.size()) {
        size_t f = static_cast<size_t>(a.fort);
        if (S->fortPower[f] > 0) S->fortPower[f] -= 1;
        ff::GameObject* fort = S->spawnFort[f] ? &S->spawnFort[f]->gameObject() : nullptr;
        if (fort) ff::TweenComponent::RestartById(*fort, "Shake");
        stages->UpdateFortCounter(a.fort);
        // The flags can be fewer than the forts, so the list grows to the fort count, with false
        // for new entries, before flag f is read.
        if (S->isCleared.size() <= f) S->isCleared.resize(S->spawnFort.size(), false);
        if (S->fortPower[f] < 1 && !S->isCleared[f]) {
            // Set before the tween starts, so the fall begins once. With power 1 and two agents
            // waiting, the first takes it to 0 and sets the flag; the second finds 0 and the flag
            // set, and goes straight on to its diamond.
            S->isCleared[f] = true;
            ++RunStats::fortsFallen;
            // A fallen fort's "0" would float on over the rampart: its label goes with it.
            if (fort) ShowLabel(*fort, false);
            Play("FortCapture");
            ff::Haptics().Play(ff::HapticPattern::HeavyImpact);
            if (fort) {
                if (ParticleManager::instance && ParticleManager::instance->smokeDust) {
                    ff::GameObject* dust = ParticleManager::instance->smokeDust.Get();
                    ff::Instantiate(*dust, fort->transform().position(), dust->transform().rotation());
                }
                // The tween's callbacks can outlast this routine and its agent, so they hold their
                // own copies and nothing of the agent.
                ff::Ref<ff::GameObject> fortRef(fort);
                float y = fort->transform().position().y;
                ff::Tweens::MoveY(fort->transform(), y - 10.0f, 1.0f)
                    .OnStart([a, fortRef] { FortFallStart(a, fortRef.Get()); })
                    .OnComplete([a] { FortFallEnd(a); });
            }
        }
    }
    // Reached even when no valid fort was hit: the diamond is counted for each agent that gets
    // here, while its icon flies only if there is a fort to start from.
    PlayDiamondSound();
    if (UiManager* ui = UiManager::instance) {
        if (S && S->ValidFort(a.fort) && S->spawnFort[static_cast<size_t>(a.fort)]) {
            FlyIcons(&S->spawnFort[static_cast<size_t>(a.fort)]->gameObject(), ui->diamondPivot, 1, false);
        }
        ui->UpdateDiamondCounter(1);
    }
    if (PlayerController::instance) PlayerController::instance->RemoveAgent(&gameObject());
    else ff::Destroy(&gameObject());
}

// One agent's hit on the castle: after 1 s it takes one point off the current part, and the hit
// that reaches 0 starts that part's fall. The castle is looked up after the wait, so the hit goes
// to the part that is current then.
ff::Routine AiAgent::CaptureCastle() {
    if (navAgent) navAgent->isStopped = true;
    if (AudioManager::instance) AudioManager::instance->DestroyCastle();
    co_await ff::WaitSeconds(1.0f);
    StageManager* stages = StageManager::instance;
    CastleScript* C = stages ? stages->levelCastle.Get() : nullptr;
    PlayerController* pc = PlayerController::instance;
    UiManager* ui = UiManager::instance;
    int p = C ? C->currentPart : -1;
    // A finished castle (its stored part is past the last) shows as taken and takes no more damage.
    bool partValid = C && p >= 0 && static_cast<size_t>(p) < C->damage.size() && static_cast<size_t>(p) < C->allParts.size();
    int damage = 1;
    if (partValid) {
        // `damage` counts the hits a part has left and stops at 0; each new value is saved under
        // the castle's name and part number. Going from 51 to 50 brings smoke alone, from 50 to 49
        // fire as well.
        damage = std::max(0, C->damage[static_cast<size_t>(p)] - 1);
        C->damage[static_cast<size_t>(p)] = damage;
        ff::Prefs::SetInt(SaveKeys::PartDamage(C->gameObject().name, p), damage);
        SetActiveAt(C->smokeParticles, p);
        if (damage < 50) SetActiveAt(C->fireParticles, p);
        if (CastleStorm* storm = CastleStorm::Of(C)) storm->Blow(p);
    }
    if (ui && !ui->countdownFinished) {
        ui->countdownFinished = true;
        ui->CallCoutdown();
        if (pc && pc->castle) ff::TweenComponent::RestartById(pc->castle->gameObject(), "Shake");
    }
    ff::Haptics().Play(ff::HapticPattern::SoftImpact);
    // castleCaptured lets a single hit take the part. While the part sinks, currentPart still
    // names it, so later hits also arrive here with damage 0 and are stopped by the flag.
    if (partValid && damage <= 0 && pc && !pc->castleCaptured) {
        pc->castleCaptured = true;
        ++RunStats::castlePartsCaptured;
        SetState(GameState::IDLE);
        ff::Haptics().Play(ff::HapticPattern::Success);
        if (CameraManager* cams = CameraManager::instance; cams && cams->winCam) {
            if (auto* shake = cams->winCam->GetComponent<CameraShake>()) shake->ShakeCamera(2.0f, 1.0f);
        }
        ff::GameObject* part = C->allParts[static_cast<size_t>(p)].Get();
        if (part) {
            // Stored at once under the part object's own name, so the saved capture does not
            // depend on the 3 s fall finishing.
            ff::Prefs::SetInt(part->name, 1);
            ff::Ref<CastleScript> castleRef(C);
            float y = part->transform().position().y;
            constexpr float kSinkSeconds = 3.0f;
            // The storm shows the fall from the moment the part is taken, and the win waits for its end.
            if (CastleStorm* storm = CastleStorm::Of(C)) storm->PartFalling(p, kSinkSeconds);
            ff::Tweens::MoveY(part->transform(), y - 15.0f, kSinkSeconds)
                .OnStart([castleRef] {
                    Play("CastleBlast");
                    if (CastleScript* c = castleRef.Get()) SetActiveAt(c->explodeParticles, c->currentPart);
                })
                .OnComplete([castleRef, p] {
                    CastleScript* c = castleRef.Get();
                    if (!c) return;
                    if (CastleStorm* storm = CastleStorm::Of(c)) storm->PartFallen(p);
                    // With 3 parts, going from 0 to 1 logs and stops here; going from 2 to 3
                    // equals the part count, so the whole castle sinks by 15 too.
                    c->currentPart += 1;
                    if (c->currentPart != static_cast<int>(c->allParts.size())) {
                        ff::Log::Info("Level Win Without Castle");
                        return;
                    }
                    float cy = c->transform().position().y;
                    ff::Tweens::MoveY(c->transform(), cy - 15.0f, 1.0f).OnComplete([] { ff::Log::Info("Changing Scene"); });
                });
        }
    }
    // The hit that takes the part pays no diamond, as it has just set the flag; nor does a hit on
    // a finished castle, whose currentPart is past the list.
    if (pc && !pc->castleCaptured && C && ui) {
        int current = C->currentPart;
        if (current >= 0 && static_cast<size_t>(current) < C->allParts.size() && C->allParts[static_cast<size_t>(current)]) {
            FlyIcons(C->allParts[static_cast<size_t>(current)].Get(), ui->diamondPivot, 1, false);
            ui->UpdateDiamondCounter(1);
            PlayDiamondSound();
        }
    }
    if (pc) pc->RemoveAgent(&gameObject());
    else ff::Destroy(&gameObject());
}

}  // namespace fortfall
