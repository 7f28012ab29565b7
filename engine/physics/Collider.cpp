#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/SlotList.h"

namespace ff {
namespace {

uint64_t Pack(Handle h) { return (static_cast<uint64_t>(h.index) << 32) | h.generation; }
Handle Unpack(uint64_t v) { return Handle{static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v & 0xFFFFFFFFu)}; }

float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

}  // namespace

void Collider::OnEnable() { PhysicsSystem::Get().Register(*this); }
void Collider::OnDisable() { PhysicsSystem::Get().Unregister(*this); }

Shape SphereCollider::WorldShape() const {
    const Transform& t = transform();
    return Sphere{t.TransformPoint(center), radius * MaxAbs(t.lossyScale())};
}

Shape BoxCollider::WorldShape() const {
    const Transform& t = transform();
    Vec3 s = glm::abs(t.lossyScale());
    return Box{t.TransformPoint(center), glm::abs(size) * 0.5f * s, t.rotation()};
}

PhysicsSystem& PhysicsSystem::Get() {
    static PhysicsSystem system;
    return system;
}

void PhysicsSystem::OnSceneChanged(Scene& scene) {
    const PhysicsSettings& settings = scene.settings.Get<PhysicsSettings>();
    LayerMatrix layers;
    for (auto [a, b] : settings.ignoredLayerPairs) layers.Set(a, b, false);
    _world.SetLayerMatrix(layers);
    _world.SetCellSize(settings.contactCellSize);
}

void PhysicsSystem::Register(Collider& c) {
    if (c._slot >= 0) return;
    BodyDesc desc;
    desc.shape = c.WorldShape();
    desc.layer = c.gameObject().layer();
    desc.trigger = c.isTrigger;
    desc.userValue = Pack(c.GetHandle());
    c._body = _world.AddBody(desc);
    c._slot = static_cast<int32_t>(_colliders.size());
    _colliders.push_back(&c);
}

void PhysicsSystem::Unregister(Collider& c) {
    if (c._slot < 0) return;
    _world.RemoveBody(c._body);
    _colliders[static_cast<size_t>(c._slot)] = nullptr;
    ++_holes;
    c._slot = -1;
    c._body = BodyId{};
}

void PhysicsSystem::Step(float) {
    CompactSlots(_colliders, _holes, &Collider::_slot);
    for (Collider* c : _colliders) {
        if (!c) continue;
        _world.SetShape(c->_body, c->WorldShape());
        if (_world.Layer(c->_body) != c->gameObject().layer()) _world.SetLayer(c->_body, c->gameObject().layer());
        if (_world.IsTrigger(c->_body) != c->isTrigger) _world.SetTrigger(c->_body, c->isTrigger);
    }
    _world.Step([this](BodyId a, BodyId b, bool isTrigger) { Dispatch(a, b, isTrigger); });
}

void PhysicsSystem::Dispatch(BodyId a, BodyId b, bool isTrigger) {
    auto* ca = static_cast<Collider*>(Object::Resolve(Unpack(_world.UserValue(a))));
    auto* cb = static_cast<Collider*>(Object::Resolve(Unpack(_world.UserValue(b))));
    auto live = [](Collider* c) {
        return c && c->isActiveAndEnabled() && !c->gameObject().IsDestroying();
    };
    if (!live(ca) || !live(cb)) return;
    Ref<Collider> ra(ca), rb(cb);
    auto notify = [&](Collider* self, Ref<Collider>& otherRef) {
        // Snapshot: a handler may add components.
        std::vector<Ref<Component>> targets;
        for (auto& comp : self->gameObject().components()) targets.emplace_back(comp.get());
        for (auto& t : targets) {
            Collider* other = otherRef.Get();
            Component* c = t.Get();
            if (!c || !other || !c->isActiveAndEnabled()) continue;
            if (isTrigger) c->OnTriggerEnter(*other);
            else c->OnCollisionEnter(*other);
        }
    };
    notify(ca, rb);
    if (Collider* cb2 = rb.Get(); cb2 && !cb2->gameObject().IsDestroying()) notify(cb2, ra);
}

void RegisterPhysicsComponents() {
    auto& r = ComponentRegistry::Get();
    r.Register<SphereCollider>();
    r.Register<BoxCollider>();
    r.Register<Rigidbody>();
}

}  // namespace ff
