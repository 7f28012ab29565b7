// The player's side of a battle: slides the cannon with the finger, fires mobs while the finger is held,
// charges the champion meter and fires a champion when the charged finger is lifted. Keeps the list of
// every living agent, through which other parts redirect, remove or destroy them.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TweenComponent.h"
#include "game/cannon/CannonScript.h"

namespace fortfall {

class AiAgent;

class PlayerController : public ff::Component {
    FF_COMPONENT(PlayerController)
public:
    // Set in Awake and cleared in OnDestroy, so it is null when no controller exists; users test
    // it first.
    inline static PlayerController* instance = nullptr;

    ff::Ref<ff::Transform> cannon;
    ff::Ref<ff::Animator> cannonAnimator;
    float cannonPower = 0.0f;
    ff::Ref<ff::GameObject> releasePrompt;
    bool canSpawn = false;
    std::vector<ff::Ref<CannonScript>> cannons;
    std::vector<ff::Ref<ff::GameObject>> mobs;
    std::vector<ff::Ref<ff::GameObject>> champions;
    ff::Ref<ff::GameObject> agentTemplate;
    ff::Ref<ff::GameObject> giantTemplate;
    float horizontolMoveSpeed = 8.0f;
    ff::Ref<ff::TweenComponent> cannonBase;
    ff::Ref<ff::Transform> spawnPoint;
    std::vector<ff::Ref<ff::GameObject>> totalAgents;
    ff::Ref<ff::Transform> castle;
    int castlePower = 0;
    bool castleCaptured = false;
    float burstMeter = 0.0f;
    float burstValue = 0.0f;
    bool burstMode = false;
    int multiValue = 0;
    bool multiMode = false;
    float orgFireDelay = 0.2f;
    float timer = 0.0f;
    int currentCannon = 0;
    int currentChampion = 0;
    int currentMob = 0;
    // Levels of the selected items, bought in the shop (1 as they come).
    int cannonLevel = 1;
    int championLevel = 1;
    int mobLevel = 1;
    ff::Ease easetype = ff::Ease::OutQuad;
    // Champions fired in this battle (the fail panel's tip asks).
    int championsFired = 0;

    // The selection, levels, burstValue and multiValue are left out because Start works them out
    // from the saved choices and the shop.
    template <class V>
    void Fields(V& v) {
        v("cannon", cannon);
        v("cannonAnimator", cannonAnimator);
        v("cannonPower", cannonPower);
        v("releasePrompt", releasePrompt);
        v("cannons", cannons);
        v("mobs", mobs);
        v("champions", champions);
        v("agentTemplate", agentTemplate);
        v("giantTemplate", giantTemplate);
        v("horizontolMoveSpeed", horizontolMoveSpeed);
        v("cannonBase", cannonBase);
        v("spawnPoint", spawnPoint);
        v("castle", castle);
        v("castlePower", castlePower);
        v("burstMeter", burstMeter);
        v("orgFireDelay", orgFireDelay);
        v("timer", timer);
        v("easetype", easetype);
    }
    static void Methods(ff::MethodTable<PlayerController>& m) {
        m("ResetFort", &PlayerController::ResetFort);
        m("GoToDestination", &PlayerController::GoToDestination);
        m("LevelWin", &PlayerController::LevelWin);
        m("LevelFailed", &PlayerController::LevelFailed);
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void SetValues();
    // Call it once, after SetValues; it scales orgFireDelay in place.
    void SetCannonValues();
    void CheckFortDistance(AiAgent& agent);
    void GoToDestination();
    void CaptureCastle();
    void DestroyAllAgents();
    // Also destroys the object, so the caller must not use it as a living unit afterwards.
    void RemoveAgent(ff::GameObject* agent);
    void ResetFort();
    void LevelWin();
    void LevelFailed();

    ff::Routine LoadAgent();
    ff::Routine StartTimer();

    CannonScript* SelectedCannon() const;

private:
    void HorizontolControl();
    void SpawnAgent(ff::GameObject* templ, float offset, ff::Ease ease, bool volley);
    void FireChampion();
    int Selection(int stored, size_t count, const char* key);
    void NoteAgent(ff::GameObject* agent);

    float fireDelay = 0.0f;
    bool canCaptureCastle = false;
    // Set by the first LevelWin and not reset, so a controller can win once.
    bool win = false;
    bool once = false;
};

}  // namespace fortfall
