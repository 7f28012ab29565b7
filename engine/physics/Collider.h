// Colliders as scene components: a sphere or a box on an object, trigger or solid, on the object's layer.
// The contact system keeps them in a ContactWorld and tells both objects when a contact begins.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/physics/ContactWorld.h"
#include "engine/physics/PhysicsSettings.h"

namespace ff {

class Collider : public Component {
public:
    // A trigger's contacts are OnTriggerEnter, a solid pair's OnCollisionEnter.
    bool isTrigger = false;
    // The shape's middle in the object's own space, so scaled and turned with it [Units: m, local].
    Vec3 center{0.0f};

    void OnEnable() override;
    void OnDisable() override;

    // The world-space shape for the object's current transform.
    virtual Shape WorldShape() const = 0;
    BodyId body() const { return _body; }

protected:
    explicit Collider(bool isBox) : _isBox(isBox) {}
    template <class V>
    void ColliderFields(V& v) {
        v("isTrigger", isTrigger);
        v("center", center);
    }

private:
    friend class PhysicsSystem;
    BodyId _body;
    bool _registered = false;
    // Which of the two the contact sweep reads, without a virtual call per collider and step.
    const bool _isBox;
};

class SphereCollider : public Collider {
    FF_COMPONENT(SphereCollider)
public:
    SphereCollider() : Collider(false) {}
    // Scaled by the largest of the object's scale factors [Units: m, local] [Limit: >= 0].
    float radius = 0.5f;
    template <class V>
    void Fields(V& v) {
        ColliderFields(v);
        v("radius", radius);
    }
    Shape WorldShape() const override;
};

class BoxCollider : public Collider {
    FF_COMPONENT(BoxCollider)
public:
    BoxCollider() : Collider(true) {}
    // Full edge lengths along the object's axes, scaled with it [Units: m, local] [Limit: >= 0 each].
    Vec3 size{1.0f};
    template <class V>
    void Fields(V& v) {
        ColliderFields(v);
        v("size", size);
    }
    Shape WorldShape() const override;
};

// Marks an object as a physics body. There are no dynamics: contacts need no rigid body, and moving
// objects are placed by tweens and path agents; the flags are kept for scene authors.
class Rigidbody : public Component {
    FF_COMPONENT(Rigidbody)
public:
    bool isKinematic = true;
    bool useGravity = false;
    template <class V>
    void Fields(V& v) {
        v("isKinematic", isKinematic);
        v("useGravity", useGravity);
    }
};

// Runs contacts at every fixed step: moves the bodies to their objects, steps the contact world, then calls
// OnTriggerEnter (either collider a trigger) or OnCollisionEnter on every component of both objects for each
// contact the step began, in the world's order, first object first. A collider switched off, or an object
// deactivated or destroyed, by a component hearing an earlier contact of the step hears none of its later
// ones. Contacts that end are not passed on: no component listens for them.
// The enabled colliders are kept in one list beside their objects' transforms, in the order of their
// bodies in the contact world; each step one sweep over it reads every collider's world shape, layer and
// trigger flag into a dense array of body states that the contact world takes, a batch at a time, before it
// looks for any pair.
class PhysicsSystem : public EngineSystem {
public:
    static PhysicsSystem& Get();  // installed in the Contacts phase by InstallEngineSystems

    void Step(float dt) override;
    void OnSceneChanged(Scene& scene) override;

    ContactWorld& world() { return _world; }
    void Register(Collider& c);
    void Unregister(Collider& c);
    size_t ColliderCount() const { return _count; }

private:
    // An enabled collider as the sweep reads it, at its body's index in the contact world (so that the
    // world's bodies are written in the order they lie in memory); null where the index holds no body of
    // ours. The order is of no account otherwise: shapes are all taken before any pair is looked for, and
    // pairs go by the bodies' creation.
    struct ColliderSlot {
        Collider* collider = nullptr;
        const Transform* transform = nullptr;
    };

    // A collider switched on where its shape could not be taken (not finite, a layer past 31): it gets its
    // body once the shape can be taken. It is tried again only when its shape or layer changed, so that
    // it costs one error line per change instead of one every step.
    struct Waiting {
        Collider* collider;
        BodyState tried;
    };

    PhysicsSystem() = default;
    void Dispatch(BodyId a, BodyId b, bool isTrigger);
    // Gives the collider its body and its slot; false when its shape cannot be taken.
    bool Place(Collider& c);
    static BodyState StateOf(const Collider& c);

    ContactWorld _world;
    std::vector<ColliderSlot> _colliders;
    std::vector<Waiting> _waiting;
    size_t _count = 0;
    static constexpr size_t kStateBatch = 256;
    std::vector<BodyState> _states;  // refilled every step, kStateBatch at a time
};

void RegisterPhysicsComponents();

}  // namespace ff
