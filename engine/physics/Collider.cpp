#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/BitCast.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Growth.h"
#include "engine/core/Prefetch.h"

namespace ff {
namespace {

float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// The one place a collider's world shape is worked out: the sweep and WorldShape agree to the bit.
inline void SphereState(const SphereCollider& c, const Transform& t, BodyState& out) {
    out.center = t.TransformPoint(c.center);
    // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 under
    // scale (1, -3, 2) becomes 1.5.
    out.radius = c.radius * MaxAbs(t.lossyScale());
    out.isBox = false;
}

inline void BoxState(const BoxCollider& c, const Transform& t, BodyState& out) {
    const Vec3 s = glm::abs(t.lossyScale());
    out.center = t.TransformPoint(c.center);
    // The absolute values keep the half extents from going negative, which the contact world would
    // refuse: size 2 under scale -3 gives 3.
    out.halfExtents = glm::abs(c.size) * 0.5f * s;
    out.rotation = t.rotation();
    out.isBox = true;
}

// Compares bit patterns because a NaN never equals itself under ==: a waiting collider with a NaN
// center would look changed, be tried again and log an error at every step.
bool SameBits(float a, float b) {
    return BitCast<uint32_t>(a) == BitCast<uint32_t>(b);
}
bool SameBits(Vec3 a, Vec3 b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}
// Leaves out the id and the trigger flag, since neither decides whether AddBody accepts a body.
bool SameInput(const BodyState& a, const BodyState& b) {
    return a.isBox == b.isBox && a.layer == b.layer && SameBits(a.center, b.center) &&
           SameBits(a.radius, b.radius) && SameBits(a.halfExtents, b.halfExtents) &&
           SameBits(a.rotation.w, b.rotation.w) &&
           SameBits(Vec3(a.rotation.x, a.rotation.y, a.rotation.z),
                    Vec3(b.rotation.x, b.rotation.y, b.rotation.z));
}


}  // namespace

void Collider::OnEnable() { PhysicsSystem::Get().Register(*this); }
void Collider::OnDisable() { PhysicsSystem::Get().Unregister(*this); }

Shape SphereCollider::WorldShape() const {
    BodyState state;
    SphereState(*this, transform(), state);
    return Sphere{state.center, state.radius};
}

Shape BoxCollider::WorldShape() const {
    BodyState state;
    BoxState(*this, transform(), state);
    return Box{state.center, state.halfExtents, state.rotation};
}

PhysicsSystem& PhysicsSystem::Get() {
    static PhysicsSystem system;
    return system;
}

void PhysicsSystem::OnSceneChanged(Scene& scene) {
    const PhysicsSettings& settings = scene.settings.Get<PhysicsSettings>();
    // Starts from a fresh matrix, so pairs ignored by the previous scene do not carry over.
    LayerMatrix layers;
    for (auto [a, b] : settings.ignoredLayerPairs) layers.Set(a, b, false);
    _world.SetLayerMatrix(layers);
    _world.SetCellSize(settings.contactCellSize);
}

bool PhysicsSystem::Place(Collider& c) {
    BodyDesc desc;
    desc.shape = c.WorldShape();
    desc.layer = c.gameObject().layer();
    desc.trigger = c.isTrigger;
    c._body = _world.AddBody(desc);
    if (c._body.IsNull()) return false;
    if (c._body.index >= _colliders.size()) {
        ReserveFor(_colliders, c._body.index + 1);
        _colliders.resize(c._body.index + 1);
    }
    _colliders[c._body.index] = {&c, &c.transform()};
    return true;
}

BodyState PhysicsSystem::StateOf(const Collider& c) {
    BodyState state;
    if (c._isBox)
        BoxState(static_cast<const BoxCollider&>(c), c.transform(), state);
    else
        SphereState(static_cast<const SphereCollider&>(c), c.transform(), state);
    state.layer = c.gameObject().layer();
    return state;
}

void PhysicsSystem::Register(Collider& c) {
    if (c._registered) return;
    c._registered = true;
    // Counts waiting colliders as well as those with a body.
    ++_count;
    // Keeps the state that was refused, so that Step can tell when something has changed.
    if (!Place(c)) _waiting.push_back({&c, StateOf(c)});
}

void PhysicsSystem::Unregister(Collider& c) {
    if (!c._registered) return;
    c._registered = false;
    --_count;
    // A registered collider has either a body or a waiting entry, not both, so one of the two is
    // undone here.
    if (!c._body.IsNull()) {
        _world.RemoveBody(c._body);
        _colliders[c._body.index] = ColliderSlot{};
    } else {
        _waiting.erase(std::remove_if(_waiting.begin(), _waiting.end(),
                                      [&](const Waiting& w) { return w.collider == &c; }),
                       _waiting.end());
    }
    c._body = BodyId{};
}

void PhysicsSystem::Step(float) {
    for (size_t i = 0; i < _waiting.size();) {
        Waiting& w = _waiting[i];
        BodyState now = StateOf(*w.collider);
        if (SameInput(now, w.tried) || !Place(*w.collider)) {
            w.tried = now;
            ++i;
            continue;
        }
        _waiting[i] = _waiting.back();
        _waiting.pop_back();
    }
    // The states go over in batches of a fixed size: the world takes every one before it looks for any
    // pair, so the batches are one pass, and the buffer does not grow with the battle.
    const size_t count = _colliders.size();
    _states.resize(kStateBatch);
    size_t taken = 0;
    for (size_t i = 0; i < count; ++i) {
        if (taken == kStateBatch) {
            _world.SetBodies(std::span<const BodyState>(_states.data(), taken));
            taken = 0;
        }
        if (i + kPrefetchAhead < count) {
            const ColliderSlot& ahead = _colliders[i + kPrefetchAhead];
            if (ahead.collider) {
                Prefetch(ahead.collider);
                // The transform and the object's layer, which lies in the line before it.
                Prefetch(ahead.transform);
                Prefetch(&ahead.transform->gameObject());
            }
        }
        const ColliderSlot& slot = _colliders[i];
        if (!slot.collider) continue;
        const Collider& c = *slot.collider;
        BodyState& state = _states[taken++];
        state.id = c._body;
        if (c._isBox)
            BoxState(static_cast<const BoxCollider&>(c), *slot.transform, state);
        else
            SphereState(static_cast<const SphereCollider&>(c), *slot.transform, state);
        state.layer = slot.transform->gameObject().layer();
        state.trigger = c.isTrigger;
    }
    _world.SetBodies(std::span<const BodyState>(_states.data(), taken));
    _world.Step();
    // By index: the world keeps the events until its next step, and nothing a component does steps it.
    const std::span<const ContactBeginEvent> begun = _world.BeginEvents();
    for (size_t i = 0; i < begun.size(); ++i) Dispatch(begun[i].a, begun[i].b, begun[i].isTrigger);
}

void PhysicsSystem::Dispatch(BodyId a, BodyId b, bool isTrigger) {
    // A collider switched off, or its object deactivated, by a component hearing an earlier contact of this
    // step has left the world: its later contacts of the step are not heard. A body in the world is its
    // collider's until the collider leaves, so its slot names that collider.
    if (!_world.Contains(a) || !_world.Contains(b)) return;
    Collider* ca = _colliders[a.index].collider;
    Collider* cb = _colliders[b.index].collider;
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
