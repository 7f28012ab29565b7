/*
 * Moves components between life states, writing the new state before it runs the matching hook, so
 * a hook that calls back in finds the change already made and does not run twice. Activate queues
 * a first Start with the engine, and RunStart later decides whether it still applies.
 */
#include "engine/core/Lifecycle.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace ff {

void Lifecycle::Attach(Component& c) {
    Engine::Get().OnComponentAttached(c);
}

void Lifecycle::Activate(Component& c) {
    ComponentLife& life = c._life;
    if (life.state == LifeState::Destroyed) return;
    if (life.state == LifeState::Dormant) {
        life.state = LifeState::Disabled;
        c.Awake();
    }
    // Awake may have switched the component or its host off, or destroyed it.
    if (life.state != LifeState::Disabled || !c._enabled || !c.gameObject().activeInHierarchy()) return;
    life.state = LifeState::Enabled;
    c.OnEnable();
    if (life.start == StartState::NotStarted) {
        life.start = StartState::Queued;
        Engine::Get().QueueStart(c);
    }
}

void Lifecycle::Disable(Component& c) {
    if (c._life.state != LifeState::Enabled) return;
    c._life.state = LifeState::Disabled;
    c.OnDisable();
}

void Lifecycle::Deactivate(Component& c) {
    Disable(c);
    // Runs even when Disable found nothing to do, since a disabled component may still have
    // routines.
    Engine::Get().routines().StopAll(c);
}

void Lifecycle::EndDestroy(Component& c) {
    ComponentLife& life = c._life;
    if (life.state == LifeState::Destroyed) return;
    // Read first, because awoken() is false once the state is Destroyed.
    bool woke = life.awoken();
    life.state = LifeState::Destroyed;
    if (woke) c.OnDestroy();
    Engine::Get().OnComponentDetached(c);
}

bool Lifecycle::RunStart(Component& c) {
    ComponentLife& life = c._life;
    if (life.start != StartState::Queued) return false;
    if (life.state != LifeState::Enabled || !c.isActiveAndEnabled()) {
        life.start = StartState::NotStarted;
        return false;
    }
    life.start = StartState::Started;
    c.Start();
    return true;
}

}  // namespace ff
