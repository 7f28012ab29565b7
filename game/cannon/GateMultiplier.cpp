#include "game/cannon/GateMultiplier.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponent.h"
#include "game/presentation/Labels.h"

namespace fortfall {

void GateMultiplier::Start() {
    SetLabelText(gameObject(), "X" + std::to_string(multiplierValue));
    SetValues();
}

void GateMultiplier::SetValues() {
    switch (multiplierValue) {
        case 2: index = 0; break;
        case 3: index = 1; break;
        case 4: index = 2; break;
        case 6: index = 3; break;
        case 10: index = 4; break;
        default: break;
    }
}

void GateMultiplier::Passed(int added) {
    ff::TweenComponent::RestartById(gameObject(), "Pop");
    double now = ff::Time::time();
    if (!popText || added <= 0 || (_lastPop >= 0.0 && now - _lastPop < PopInterval)) return;
    _lastPop = now;
    ff::Vec3 at = transform().position() + ff::Vec3(0.0f, popHeight, 0.0f);
    ff::GameObject* pop = ff::Instantiate(*popText, at, ff::QuatIdentity());
    if (!pop) return;
    ++popsShown;
    SetLabelText(*pop, "+" + std::to_string(added));
    ff::Tweens::MoveY(pop->transform(), at.y + 1.8f, 0.6f).SetEase(ff::Ease::OutQuad);
}

void SelfDestruct::Start() { ff::Destroy(&gameObject(), timer); }

}  // namespace fortfall
