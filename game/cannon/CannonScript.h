// One cannon model the shop sells: its animator, spawn point, muzzle effect, release prompt and base,
// and its firing values. When the selected model first becomes active it switches the controller's
// burst or volley mode on according to its type.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/tween/TweenComponent.h"

namespace fortfall {

class CannonScript : public ff::Component {
    FF_COMPONENT(CannonScript)
public:
    enum class TYPE { REGULAR = 0, RAPIDFIRE = 1, SHOTGUN = 2, LUCKYSHOT = 3, BIGBERTHA = 4, TRIPLE = 5 };

    ff::Ref<ff::Animator> cannonAnimator;
    float cannonPower = 0.0f;
    ff::Ref<ff::GameObject> releasePrompt;
    ff::Ref<ff::Transform> spawnPoint;
    ff::Ref<ff::GameObject> fireParticles;
    ff::Ref<ff::TweenComponent> cannonBase;
    int multiplyValue = 1;
    float burstValue = 0.1f;
    TYPE type = TYPE::REGULAR;

    template <class V>
    void Fields(V& v) {
        v("cannonAnimator", cannonAnimator);
        v("cannonPower", cannonPower);
        v("releasePrompt", releasePrompt);
        v("spawnPoint", spawnPoint);
        v("fireParticles", fireParticles);
        v("cannonBase", cannonBase);
        v("multiplyValue", multiplyValue);
        v("burstValue", burstValue);
        // Scene files name the component with "type", so the firing type is written "cannonType".
        v("cannonType", type);
    }

    void Start() override { CheckType(); }
    void CheckType();
};

// Receives the fire animation's event and shows the muzzle effect of the selected model.
class AnimationEventScript : public ff::Component {
    FF_COMPONENT(AnimationEventScript)
public:
    static void Methods(ff::MethodTable<AnimationEventScript>& m) { m("FireCannon", &AnimationEventScript::FireCannon); }
    void FireCannon();
};

}  // namespace fortfall

FF_ENUM(fortfall::CannonScript::TYPE, {"REGULAR", 0}, {"RAPIDFIRE", 1}, {"SHOTGUN", 2}, {"LUCKYSHOT", 3},
        {"BIGBERTHA", 4}, {"TRIPLE", 5})
