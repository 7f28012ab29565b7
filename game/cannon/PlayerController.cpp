/*
 * While a battle is being played, a frame slides the cannon and starts a firing routine, which
 * shoots only when the cooldown `timer` is exactly zero. A shot spawns its units after a short
 * wait, then a second routine runs the cooldown down and adds to `cannonPower`, the charge a
 * champion shot later spends. Spawned units go into `totalAgents`, the list that the methods for
 * redirecting, storming the castle and ending the level work through. Setup has a fixed order: the
 * stored selections are resolved first, because the item levels and fire rates are looked up by
 * them.
 */
#include "game/cannon/PlayerController.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/GlobalInput.h"
#include "engine/nav/NavAgent.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/cannon/CannonScript.h"
#include "game/castles/CastleScript.h"
#include "game/economy/ItemLevels.h"
#include "game/economy/SaveKeys.h"
#include "game/economy/ShopManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/RunStats.h"
#include "game/flow/StageManager.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/CoinAnimation.h"
#include "game/presentation/ParticleManager.h"
#include "game/ui/UiManager.h"
#include "game/units/AiAgent.h"
#include "game/units/EnemyManager.h"

namespace fortfall {
namespace {

// False when there is no GameManager, so code behind a true result may use `GameManager::instance`
// without a null check, as LevelFailed does.
bool Playing() { return GameManager::instance && GameManager::instance->gameState == GameState::PLAYING; }

}  // namespace

// GateMultiplier reads `instance` from its own Start, so it has to be set by then.
void PlayerController::Awake() { instance = this; }

void PlayerController::OnDestroy() {
    // If another controller has already taken over `instance`, destroying this one must not clear
    // it.
    if (instance == this) instance = nullptr;
}

void PlayerController::Start() {
    canCaptureCastle = true;
    canSpawn = true;
    SetValues();
    SetCannonValues();
}

// Returns an index that fits the list, or 0. With 3 items, a stored 2 is kept, while 3 or -1 is
// logged and becomes 0. An empty list also gives 0, without a log, so callers still have to check
// the size before indexing. The stored value itself is left as it is.
int PlayerController::Selection(int stored, size_t count, const char* key) {
    if (stored >= 0 && static_cast<size_t>(stored) < count) return stored;
    if (count > 0) {
        ff::Log::Error(std::string("stored ") + key + " " + std::to_string(stored) + " is not one of the " +
                       std::to_string(count) + " in this scene; using 0");
    }
    return 0;
}

void PlayerController::SetValues() {
    currentCannon = Selection(ff::Prefs::GetInt(SaveKeys::Cannon, 0), cannons.size(), "Cannon");
    currentChampion = Selection(ff::Prefs::GetInt(SaveKeys::Champion, 0), champions.size(), "Champion");
    currentMob = Selection(ff::Prefs::GetInt(SaveKeys::Mob, 0), mobs.size(), "Mob");
    CannonScript* model = SelectedCannon();
    // Without a usable cannon the references given by the scene stay in place.
    if (!model) return;
    model->gameObject().SetActive(true);
    cannon = &model->transform();
    cannonAnimator = model->cannonAnimator;
    releasePrompt = model->releasePrompt;
    cannonBase = model->cannonBase;
}

void PlayerController::SetCannonValues() {
    if (ShopManager* shop = ShopManager::instance) {
        cannonLevel = shop->LevelOf(ITEM_TYPE::CANNON, currentCannon);
        championLevel = shop->LevelOf(ITEM_TYPE::CHAMPION, currentChampion);
        mobLevel = shop->LevelOf(ITEM_TYPE::MOB, currentMob);
    }
    // The scale is multiplied into the field itself, so this method may run only once per
    // controller: with a scale of 0.9, a delay of 0.2 becomes 0.18, and a second call would make
    // it 0.162. `burstValue` below is worked out afresh from the model and has no such limit.
    orgFireDelay *= ItemLevels::FireDelayScale(cannonLevel);
    CannonScript* model = SelectedCannon();
    if (!model) return;
    burstValue = model->burstValue * ItemLevels::FireDelayScale(cannonLevel);
    multiValue = model->multiplyValue;
}

// Null when the index is outside the list or the entry is empty; callers test for it. The negative
// check has to come before the cast, which would turn -1 into a huge unsigned number.
CannonScript* PlayerController::SelectedCannon() const {
    if (currentCannon < 0 || static_cast<size_t>(currentCannon) >= cannons.size()) return nullptr;
    return cannons[static_cast<size_t>(currentCannon)].Get();
}

void PlayerController::Update() {
    // Under a loading screen the finger moves and fires nothing: the screen takes the touches.
    if (Playing() && UiManager::FieldShown()) {
        HorizontolControl();
        // A new routine starts in each such frame. While a shot is cooling down it finds `timer`
        // above zero, skips the shot and only makes the champion check.
        StartRoutine(LoadAgent());
    }
    ff::InputState& input = ff::GlobalInput();
    if (input.KeyDown(ff::Key::B)) {
        burstMode = !burstMode;
    } else if (input.KeyDown(ff::Key::M)) {
        multiMode = !multiMode;
    }
}

// The finger gives only a direction: beyond the 0.1 dead zone the cannon moves at a fixed speed,
// however fast the drag. The limit is tested before the step, so the last step can end slightly
// past it: at speed 8 and 60 frames a second, 4.45 becomes about 4.58, and further moves that way
// are then refused.
void PlayerController::HorizontolControl() {
    ff::InputState& input = ff::GlobalInput();
    if (!input.PointerHeld() || !cannon) return;
    float axis = input.Axis("Mouse X");
    ff::Vec3 p = cannon->position();
    if (axis > 0.1f && p.x < 4.5f) {
        p.x += horizontolMoveSpeed * ff::Time::deltaTime();
    } else if (axis < -0.1f && p.x > -4.5f) {
        p.x -= horizontolMoveSpeed * ff::Time::deltaTime();
    } else {
        return;
    }
    cannon->SetPosition(p);
}

ff::Routine PlayerController::LoadAgent() {
    if (!Playing()) {
        canSpawn = false;
        co_return;
    }
    // Copied into `timer` when a shot starts, so switching burst mode during a cooldown changes
    // the next shot, not the current one.
    fireDelay = burstMode ? burstValue : orgFireDelay;
    ff::InputState& input = ff::GlobalInput();
    if (input.PointerHeld() && timer == 0.0f) {
        canSpawn = false;
        if (cannonAnimator) cannonAnimator->SetTrigger("Fire");
        // Set before the wait, so that the routines started in the following frames see a running
        // cooldown and do not fire too. The countdown begins only after the wait: a delay of 0.2
        // gives about 0.5 s between shots.
        timer = fireDelay;
        co_await ff::WaitSeconds(0.3f);
        if (!multiMode) {
            // The battle may have ended during the wait, so the state is checked again before
            // anything is spawned.
            if (Playing() && static_cast<size_t>(currentMob) < mobs.size()) {
                SpawnAgent(mobs[static_cast<size_t>(currentMob)].Get(), 3.0f, ff::Ease::Linear, false);
            }
        } else if (Playing() && multiValue >= 1 && static_cast<size_t>(currentMob) < mobs.size()) {
            for (int i = 0; i < multiValue; ++i) {
                SpawnAgent(mobs[static_cast<size_t>(currentMob)].Get(), 3.5f, ff::Ease::OutQuad, true);
                canSpawn = true;
            }
        }
        if (AudioManager::instance) AudioManager::instance->Play("CannonFire", 0.0f);
        if (CannonScript* model = SelectedCannon()) ++RunStats::cannonShots[model->gameObject().name];
        // Started even when no unit was spawned, since nothing else here brings `timer` back to
        // zero and the cannon would stay blocked. It runs once per shot, so a volley charges the
        // champion no more than a single unit does.
        StartRoutine(StartTimer());
    }
    // Champion check, in the frame the routine was started or in the frame the shot left.
    if (ff::GlobalInput().PointerUp() && cannonPower >= 1.0f) FireChampion();
}

void PlayerController::SpawnAgent(ff::GameObject* templ, float offset, ff::Ease ease, bool volley) {
    CannonScript* model = SelectedCannon();
    StageManager* stages = StageManager::instance;
    if (!templ || !model || !model->spawnPoint) return;
    ff::Quat rotation = agentTemplate ? agentTemplate->transform().rotation() : ff::QuatIdentity();
    ff::GameObject* copy = ff::Instantiate(*templ, model->spawnPoint->position(), rotation);
    if (!copy) return;
    if (volley) ff::Log::Info("Agent Loaded");
    if (auto* agent = copy->GetComponent<AiAgent>()) {
        // Scales the copy's own speed; the template keeps its value, so the bonus does not build
        // up from shot to shot.
        agent->moveSpeed *= ItemLevels::MobSpeedScale(mobLevel);
        CheckFortDistance(*agent);
    }
    if (stages && stages->agents) copy->transform().SetParent(stages->agents.Get(), true);
    float z = copy->transform().position().z;
    ff::Ref<ff::GameObject> ref(copy);
    // Navigation is switched on when the 0.2 s push out of the cannon ends. The callback holds a
    // Ref because the unit may be destroyed during the push.
    auto tween = ff::Tweens::MoveZ(copy->transform(), z + offset, 0.2f).OnComplete([ref] {
        if (ref) {
            if (auto* nav = ref->GetComponent<ff::NavAgent>()) nav->SetEnabled(true);
        }
    });
    // A single shot names no easing: the project default applies.
    if (volley) tween.SetEase(ease);
    NoteAgent(copy);
}

void PlayerController::NoteAgent(ff::GameObject* agent) {
    totalAgents.emplace_back(agent);
    ++RunStats::agentsFired;
    // Counted after the insertion, so the number includes the new unit.
    RunStats::NoteAlive(static_cast<int>(totalAgents.size()));
}

void PlayerController::FireChampion() {
    if (releasePrompt) {
        ff::Ref<ff::GameObject> prompt = releasePrompt;
        ff::Tweens::Scale(releasePrompt->transform(), ff::Vec3(0.0f), 0.2f).SetEase(ff::Ease::InBack).OnComplete([prompt] {
            if (prompt) prompt->SetActive(false);
        });
    }
    if (cannonAnimator) cannonAnimator->SetTrigger("Fire");
    // Also keeps one release from firing twice: if two firing routines reach the champion check in
    // the same frame, the second finds the charge spent.
    cannonPower = 0.0f;
    if (UiManager::instance) UiManager::instance->UpdatePowerBar();
    CannonScript* model = SelectedCannon();
    if (!model || !model->spawnPoint || static_cast<size_t>(currentChampion) >= champions.size()) return;
    ff::GameObject* templ = champions[static_cast<size_t>(currentChampion)].Get();
    if (!templ) return;
    ff::Quat rotation = agentTemplate ? agentTemplate->transform().rotation() : ff::QuatIdentity();
    ff::GameObject* copy = ff::Instantiate(*templ, model->spawnPoint->position(), rotation);
    if (!copy) return;
    // Champions get no speed scale as mobs do; their level acts through the charge rate in
    // StartTimer.
    if (auto* agent = copy->GetComponent<AiAgent>()) CheckFortDistance(*agent);
    if (AudioManager::instance) AudioManager::instance->Play("CannonGiantFire", 0.0f);
    if (StageManager::instance && StageManager::instance->agents) copy->transform().SetParent(StageManager::instance->agents.Get(), true);
    float z = copy->transform().position().z;
    ff::Ref<ff::GameObject> ref(copy);
    ff::Tweens::MoveZ(copy->transform(), z + 2.5f, 0.2f).SetEase(ff::Ease::Linear).OnComplete([ref] {
        if (ref) {
            if (auto* nav = ref->GetComponent<ff::NavAgent>()) nav->SetEnabled(true);
        }
    });
    NoteAgent(copy);
    ++championsFired;
    canSpawn = true;
}

ff::Routine PlayerController::StartTimer() {
    while (timer > 0.0f) {
        timer -= ff::Time::deltaTime();
        co_await ff::NextFrame();
    }
    // At a scale of 1 about 20 shots fill the meter; at 1.25 a shot adds 0.0625 and 16 are enough.
    // The sum is not capped, so it goes on rising past 1 while the player keeps shooting.
    cannonPower += 0.05f * ItemLevels::ChargeScale(championLevel);
    if (UiManager::instance && UiManager::instance->cannonFillBar) {
        ff::Ref<ff::Image> bar = UiManager::instance->cannonFillBar;
        ff::Tweens::To(*bar, [bar] { return bar ? bar->fillAmount : 0.0f; },
                       [bar](float v) {
                           if (bar) bar->SetFill(v);
                       },
                       cannonPower, 0.1f);
    }
    // The active check keeps later shots at a full meter from replaying the prompt's entrance.
    if (cannonPower >= 1.0f && releasePrompt && !releasePrompt->activeSelf()) {
        releasePrompt->SetActive(true);
        ff::TweenComponent::RestartById(*releasePrompt, "ScaleUp");
    }
    // The loop usually ends a little below zero, and LoadAgent compares with exactly 0, so this
    // reset is what allows the next shot.
    timer = 0.0f;
}

// Picks the fort of the current stage closest to the agent's present position. With no stage or no
// fort left the target is empty and the index is -1. This only stores the target; GoToDestination
// on the agent has to follow to act on it.
void PlayerController::CheckFortDistance(AiAgent& agent) {
    StageManager* stages = StageManager::instance;
    StageInfo* stage = stages ? stages->CurrentStage() : nullptr;
    ff::Transform* fort = stage ? stage->fortKdTree.FindClosest(agent.transform().position()) : nullptr;
    agent.myDest = fort ? &fort->gameObject() : nullptr;
    agent.myEnemyFort = fort && stage ? stage->FortIndex(fort) : -1;
}

void PlayerController::GoToDestination() {
    // Walks a copy, so an agent that gets removed from `totalAgents` during its call cannot
    // invalidate the loop.
    auto agents = totalAgents;
    for (auto& a : agents) {
        if (!a) continue;
        if (auto* agent = a->GetComponent<AiAgent>()) {
            CheckFortDistance(*agent);
            agent->GoToDestination();
        }
    }
}

void PlayerController::CaptureCastle() {
    if (!canCaptureCastle) return;
    // Only Start sets this flag again, so the storming order is given once per battle.
    canCaptureCastle = false;
    StageManager* stages = StageManager::instance;
    CastleScript* castleScript = stages ? stages->levelCastle.Get() : nullptr;
    auto agents = totalAgents;
    int stormers = 0;
    for (auto& a : agents) {
        if (!a) continue;
        if (auto* agent = a->GetComponent<AiAgent>()) {
            agent->myDest = castleScript ? castleScript->navDestination : ff::Ref<ff::GameObject>();
            agent->GoToDestination();
            ++stormers;
        }
        ff::Log::Info("Moving Towards Castle");
    }
    // The countdown that ends the level starts when the first unit reaches a standing part. With every
    // part taken in earlier battles there is nothing to reach, and with no unit left nobody reaches it
    // (no shots are fired once the last stage is cleared): the countdown starts at once, or the level
    // would never end.
    bool nothingStands = !castleScript || castleScript->StandingParts() == 0;
    UiManager* ui = UiManager::instance;
    if ((nothingStands || stormers == 0) && ui && !ui->countdownFinished) {
        // Set before the call so that the countdown is not started from here when it is already
        // under way.
        ui->countdownFinished = true;
        ui->CallCoutdown();
    }
}

void PlayerController::DestroyAllAgents() {
    if (!totalAgents.empty() && ParticleManager::instance && ParticleManager::instance->bigBlueExplosive) {
        // One explosion stands for the whole crowd, placed at the first agent, so its position has
        // to be read before the agents are destroyed.
        ff::GameObject* first = totalAgents.front().Get();
        AiAgent* agent = first ? first->GetComponent<AiAgent>() : nullptr;
        if (agent && agent->burstPos) {
            ff::Instantiate(*ParticleManager::instance->bigBlueExplosive, agent->burstPos->transform().position(), ff::QuatIdentity());
        }
    }
    for (auto& a : totalAgents) {
        if (a) ff::Destroy(a.Get());
    }
    totalAgents.clear();
}

// The entry is erased while the object still exists and can be matched by its pointer. An agent
// that is not in the list is destroyed all the same.
void PlayerController::RemoveAgent(ff::GameObject* agent) {
    auto it = std::find_if(totalAgents.begin(), totalAgents.end(), [agent](const ff::Ref<ff::GameObject>& r) { return r.Get() == agent; });
    if (it != totalAgents.end()) totalAgents.erase(it);
    if (agent) ff::Destroy(agent);
}

// Changes only the fort index; `myDest` stays until CheckFortDistance picks a new target.
void PlayerController::ResetFort() {
    for (auto& a : totalAgents) {
        if (!a) continue;
        if (auto* agent = a->GetComponent<AiAgent>()) agent->myEnemyFort = 0;
    }
}

void PlayerController::LevelWin() {
    // A second call would bank the level again.
    if (win) return;
    win = true;
    // The level's banking is one event: the next level, its coins and its diamonds land together.
    ff::PrefsTransaction banking;
    UiManager* ui = UiManager::instance;
    if (ui) {
        ui->canFillBase = 1;
    }
    // UiManager::FillBase reads this stored flag at home and opens the castle's fill panel when it
    // is 1.
    ff::Prefs::SetInt(SaveKeys::FillBase, 1);
    if (StageManager::instance) StageManager::instance->UpdateLevel();
    DestroyAllAgents();
    if (ParticleManager::instance && ParticleManager::instance->confetti) ParticleManager::instance->confetti->SetActive(true);
    // A shot still in its 0.3 s wait sees this state and puts no new unit on the cleared field.
    if (GameManager::instance) GameManager::instance->gameState = GameState::IDLE;
    if (AudioManager* audio = AudioManager::instance) {
        audio->Play("Win", 0.0f);
        audio->Stop("Attack", 0.0f);
        audio->Stop("Background", 0.0f);
        audio->Stop("DestroyCastle", 0.0f);
    }
    if (CoinAnimation* flights = CoinAnimation::instance) flights->ClearFlights();
    if (ui) {
        if (ui->winPanel) ui->winPanel->SetActive(true);
        ui->UpdateLevel(1);
        ui->UpdateTotalCurrency();
        RunStats::wins.push_back({ui->coins, ui->diamonds});
        ui->SetWinValues();
    }
}

void PlayerController::LevelFailed() {
    StageManager* stages = StageManager::instance;
    StageInfo* stage = stages ? stages->CurrentStage() : nullptr;
    DestroyAllAgents();
    if (AudioManager* audio = AudioManager::instance) {
        audio->Stop("Background", 0.0f);
        audio->Stop("DestroyCastle", 0.0f);
    }
    // The agents and sounds above are cleared on any call, but the defeat itself plays only from a
    // running battle. Leaving PLAYING at once means that a repeated call, or one after a win, does
    // not show the fail panel.
    if (Playing()) {
        GameManager::instance->gameState = GameState::IDLE;
        CameraManager* cameras = CameraManager::instance;
        if (cameras && cameras->activeCam) {
            if (auto* shake = cameras->activeCam->GetComponent<CameraShake>()) shake->ShakeCamera(3.0f, 1.0f);
        }
        UiManager* ui = UiManager::instance;
        if (CoinAnimation* flights = CoinAnimation::instance) flights->ClearFlights();
        if (ui) ui->ShowFailTip();
        if (ui && ui->failPanel) ui->failPanel->SetActive(true);
        if (AudioManager::instance) AudioManager::instance->Play("Lose", 0.0f);
        if (cameras) StartRoutine(cameras->SlowMotion(1.0f));
        if (stage) stage->canSpawn = false;
        if (EnemyManager::instance) EnemyManager::instance->EnemiesWin();
    }
    ff::Log::Info("Faileddd");
}

}  // namespace fortfall
