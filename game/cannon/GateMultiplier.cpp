#include "game/cannon/GateMultiplier.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponent.h"
#include "game/cannon/PlayerController.h"
#include "game/presentation/Labels.h"
#include "game/units/AiAgent.h"

namespace fortfall {

void GateMultiplier::Start() {
    SetLabelText(gameObject(), "X" + std::to_string(multiplierValue));
    SetValues();
}

void GateMultiplier::SetValues() {
    // The fired units' formations are the table of gate values (every unit template lists the same
    // formations in the same order); a value with no formation keeps the index the scene gave.
    PlayerController* player = PlayerController::instance;
    const AiAgent* agent = player && player->agentTemplate ? player->agentTemplate->GetComponent<AiAgent>() : nullptr;
    const int k = agent ? agent->FormationFor(multiplierValue) : -1;
    if (k >= 0) index = k;
}

void GateMultiplier::Passed(int added) {
    ff::TweenComponent::RestartById(gameObject(), "Pop");
    if (!popText || added <= 0) return;
    // One "+N" per gate at a time: passes while it rises add to it and it bumps, so the numbers of a
    // crowd going through count up in one place instead of stacking on each other.
    if (ff::GameObject* live = _pop.Get()) {
        _popAdded += added;
        SetLabelText(*live, "+" + std::to_string(_popAdded));
        ff::Tweens::PunchScale(live->transform(), ff::Vec3(0.2f), 0.2f, 4);
        return;
    }
    ff::Vec3 at = transform().position() + ff::Vec3(0.0f, popHeight, 0.0f);
    ff::GameObject* pop = ff::Instantiate(*popText, at, ff::QuatIdentity());
    if (!pop) return;
    ++popsShown;
    _pop = ff::Ref<ff::GameObject>(pop);
    _popAdded = added;
    SetLabelText(*pop, "+" + std::to_string(added));
    ff::Tweens::MoveY(pop->transform(), at.y + 1.8f, 0.6f).SetEase(ff::Ease::OutQuad);
}

}  // namespace fortfall
