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
    bool isTrigger = false;
    Vec3 center{0.0f};

    void OnEnable() override;
    void OnDisable() override;

    // The world-space shape for the object's current transform.
    virtual Shape WorldShape() const = 0;
    BodyId body() const { return _body; }

protected:
    template <class V>
    void ColliderFields(V& v) {
        v("isTrigger", isTrigger);
        v("center", center);
    }

private:
    friend class PhysicsSystem;
    BodyId _body;
    int32_t _slot = -1;
};

class SphereCollider : public Collider {
    FF_COMPONENT(SphereCollider)
public:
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

// Runs contacts at every fixed step: moves the bodies to their objects, finds new contacts and calls
// OnTriggerEnter (either collider a trigger) or OnCollisionEnter on every component of both objects,
// first object first, one pair at a time. A collider switched off, or an object deactivated or
// destroyed, by a handler takes part in no later pair of the same step.
class PhysicsSystem : public EngineSystem {
public:
    static PhysicsSystem& Get();  // adds itself to the engine when needed

    void Step(float dt) override;
    void OnSceneChanged(Scene& scene) override;

    ContactWorld& world() { return _world; }
    void Register(Collider& c);
    void Unregister(Collider& c);
    size_t ColliderCount() const { return _colliders.size() - _holes; }

private:
    PhysicsSystem() = default;
    void Dispatch(BodyId a, BodyId b, bool isTrigger);

    ContactWorld _world;
    std::vector<Collider*> _colliders;
    size_t _holes = 0;
    bool _attached = false;
};

void RegisterPhysicsComponents();

}  // namespace ff
