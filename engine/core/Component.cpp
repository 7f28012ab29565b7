/*
 * Connects a component to the engine: enabling goes through Lifecycle, while routines and delayed
 * calls go to the Engine singleton with the component as their host. It also defines how reference
 * fields describe and resolve game objects and transforms.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"

namespace ff {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    // Setting the same value again returns here, so the lifecycle step does not run twice.
    if (_enabled == enabled) return;
    _enabled = enabled;
    // On an inactive object, or before the component has awoken, only the flag changes.
    if (!_gameObject || !_gameObject->activeInHierarchy() || !_life.awoken()) return;
    if (enabled) {
        Lifecycle::Activate(*this);
    } else {
        Lifecycle::Disable(*this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) { return StartRoutine({}, std::move(routine)); }

RoutineHandle Component::StartRoutine(std::string_view name, Routine routine) {
    // A routine needs a live host; an inactive one would end it at once anyway.
    if (!_gameObject || !_gameObject->activeInHierarchy()) return RoutineHandle{};
    return Engine::Get().routines().Add(*this, name, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { Engine::Get().routines().Stop(handle); }
void Component::StopRoutine(std::string_view name) { Engine::Get().routines().StopByName(*this, name); }
void Component::StopAllRoutines() { Engine::Get().routines().StopAll(*this); }

void Component::Invoke(std::string_view method, float seconds) { Engine::Get().Invoke(*this, method, seconds); }

const RefTarget& RefTargetOf<GameObject>::Get() {
    // The last two slots are null because these kinds need no component type test or lookup.
    static const RefTarget target{RefTarget::Kind::GameObject, "GameObject", nullptr, nullptr};
    return target;
}

const RefTarget& RefTargetOf<Transform>::Get() {
    static const RefTarget target{RefTarget::Kind::Transform, "Transform", nullptr, nullptr};
    return target;
}

// Stores the game object's handle, not the transform's; Get relies on this when it casts to
// GameObject and asks for its transform.
Ref<Transform>::Ref(Transform* t) {
    if (t) handle = t->gameObject().GetHandle();
}

Ref<Transform>::Ref(GameObject* go) {
    if (go) handle = go->GetHandle();
}

Transform* Ref<Transform>::Get() const {
    auto* go = static_cast<GameObject*>(GetObject());
    return go ? &go->transform() : nullptr;
}

GameObject* Ref<Transform>::gameObject() const { return static_cast<GameObject*>(GetObject()); }

}  // namespace ff
