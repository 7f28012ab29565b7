// The scene's effect templates and scene effects, and a coloured ground splash.
#pragma once

#include "engine/core/Component.h"

namespace fortfall {

// A scene-wide holder of effect references, reached through instance. LoadSplash is its one
// action; the other effects are public for callers to use directly.
class ParticleManager : public ff::Component {
    FF_COMPONENT(ParticleManager)
public:
    // Null before Awake and again after the registered manager is destroyed, so callers have to
    // test it.
    inline static ParticleManager* instance = nullptr;

    ff::Ref<ff::GameObject> pop;
    ff::Ref<ff::GameObject> fortSmoke;
    ff::Ref<ff::GameObject> cannonFire;
    // The template LoadSplash copies; while it is empty, LoadSplash does nothing.
    ff::Ref<ff::GameObject> groundSplash;
    ff::Ref<ff::GameObject> burstBlue;
    ff::Ref<ff::GameObject> burstRed;
    ff::Ref<ff::GameObject> bigBlueExplosive;
    ff::Ref<ff::GameObject> smokeDust;
    ff::Ref<ff::GameObject> confetti;
    ff::Ref<ff::GameObject> cannonFirePos;
    ff::Ref<ff::GameObject> castleDestruction;
    ff::Ref<ff::GameObject> castleDebris;

    // Hands every reference to the visitor under its member name; a new effect needs its own entry
    // to be visited.
    template <class V>
    void Fields(V& v) {
        v("pop", pop);
        v("fortSmoke", fortSmoke);
        v("cannonFire", cannonFire);
        v("groundSplash", groundSplash);
        v("burstBlue", burstBlue);
        v("burstRed", burstRed);
        v("bigBlueExplosive", bigBlueExplosive);
        v("smokeDust", smokeDust);
        v("confetti", confetti);
        v("cannonFirePos", cannonFirePos);
        v("castleDestruction", castleDestruction);
        v("castleDebris", castleDebris);
    }

    void Awake() override { instance = this; }
    void OnDestroy() override {
        // Leaves the pointer alone if a newer manager has already taken it over.
        if (instance == this) instance = nullptr;
    }
    void LoadSplash(ff::Vec3 pos, ff::Color color);
};

}  // namespace fortfall
