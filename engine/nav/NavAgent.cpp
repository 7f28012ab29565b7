#include "engine/nav/NavAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SlotList.h"

namespace ff {
namespace {

NavBox BoxOf(const Transform& t, Vec3 center, Vec3 size) {
    NavBox box;
    box.center = t.TransformPoint(center);
    box.halfExtents = glm::abs(size * t.lossyScale()) * 0.5f;
    Vec3 f = t.rotation() * Vec3(0, 0, 1);
    box.yawRadians = std::atan2(f.x, f.z);
    return box;
}

template <class T>
void Remove(std::vector<T*>& v, T* item) {
    v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

}  // namespace

NavBox NavBoxComponent::WorldBox() const { return BoxOf(transform(), center, size); }
void NavSurface::OnEnable() { NavSystem::Get().Register(*this); }
void NavSurface::OnDisable() { NavSystem::Get().Unregister(*this); }
void NavObstacle::OnEnable() { NavSystem::Get().Register(*this); }
void NavObstacle::OnDisable() { NavSystem::Get().Unregister(*this); }

void NavAgent::OnEnable() { NavSystem::Get().Register(*this); }
void NavAgent::OnDisable() { NavSystem::Get().Unregister(*this); }

void NavAgent::SetDestination(Vec3 target) {
    _destination = target;
    _hasDestination = true;
    if (_slot < 0) return;  // applied when the agent is switched on
    NavSystem& nav = NavSystem::Get();
    nav.EnsureBuilt();
    nav.world().SetDestination(_id, target);
}

Vec3 NavAgent::velocity() const { return _slot >= 0 ? NavSystem::Get().world().Velocity(_id) : Vec3(0.0f); }
float NavAgent::remainingDistance() const { return _slot >= 0 ? NavSystem::Get().world().RemainingDistance(_id) : 0.0f; }
bool NavAgent::isOnNavMesh() const { return _slot >= 0 && NavSystem::Get().world().IsOnMesh(_id); }

NavSystem& NavSystem::Get() {
    static NavSystem system;
    return system;
}

NavWorld& NavSystem::world() {
    if (!_world) _world = std::make_unique<NavWorld>(_settings);
    return *_world;
}

void NavSystem::OnSceneChanged(Scene& scene) {
    _settings = scene.settings.Get<NavSettings>();
    // Destinations may sit well above or below the ground (a sinking fort, a castle gate on a step): snap
    // them to the ground under them rather than giving up.
    _settings.snapHalfExtents = Vec3(2.0f, 20.0f, 2.0f);
    // The old scene's agents are gone; a fresh world starts empty.
    _world = std::make_unique<NavWorld>(_settings);
    for (NavAgent* a : _agents) {
        if (a) a->_slot = -1;
    }
    _agents.clear();
    _holes = 0;
    _surfaces.clear();
    _obstacles.clear();
    _dirty = false;
}

void NavSystem::Register(NavSurface& s) {
    _surfaces.push_back(&s);
    _dirty = true;
}
void NavSystem::Unregister(NavSurface& s) {
    Remove(_surfaces, &s);
    _dirty = true;
}
void NavSystem::Register(NavObstacle& o) {
    _obstacles.push_back(&o);
    _dirty = true;
}
void NavSystem::Unregister(NavObstacle& o) {
    Remove(_obstacles, &o);
    _dirty = true;
}

void NavSystem::Register(NavAgent& a) {
    if (a._slot >= 0) return;
    EnsureBuilt();
    NavAgentParams params;
    params.radius = a.radius;
    params.height = a.height;
    params.maxSpeed = a.speed;
    params.maxAcceleration = a.acceleration;
    a._id = world().AddAgent(a.transform().position(), params);
    a._appliedSpeed = a.speed;
    a._appliedStopped = a.isStopped;
    if (a.isStopped) world().SetStopped(a._id, true);
    if (a._hasDestination) world().SetDestination(a._id, a._destination);
    a._writtenVersion = a.transform().version();
    a._slot = static_cast<int32_t>(_agents.size());
    _agents.push_back(&a);
}

void NavSystem::Unregister(NavAgent& a) {
    if (a._slot < 0) return;
    if (_world) _world->RemoveAgent(a._id);
    _agents[static_cast<size_t>(a._slot)] = nullptr;
    ++_holes;
    a._slot = -1;
    a._id = NavAgentId{};
}

void NavSystem::EnsureBuilt() {
    if (_dirty) Rebuild();
}

void NavSystem::Rebuild() {
    _dirty = false;
    std::vector<NavBox> surfaces, obstacles;
    for (NavSurface* s : _surfaces) surfaces.push_back(s->WorldBox());
    for (NavObstacle* o : _obstacles) obstacles.push_back(o->WorldBox());
    if (surfaces.empty()) return;
    world().Build(surfaces, obstacles);
    ++_builds;
}

void NavSystem::Step(float dt) {
    EnsureBuilt();
    if (!_world) return;
    CompactSlots(_agents, _holes, &NavAgent::_slot);
    NavWorld& w = *_world;
    for (NavAgent* a : _agents) {
        if (!a) continue;
        Transform& t = a->transform();
        if (t.version() != a->_writtenVersion) w.Teleport(a->_id, t.position());
        if (a->isStopped != a->_appliedStopped) {
            w.SetStopped(a->_id, a->isStopped);
            a->_appliedStopped = a->isStopped;
        }
        if (a->speed != a->_appliedSpeed) {
            w.SetSpeed(a->_id, a->speed);
            a->_appliedSpeed = a->speed;
        }
    }
    w.Update(dt);
    for (NavAgent* a : _agents) {
        if (!a) continue;
        Transform& t = a->transform();
        t.SetPosition(w.Position(a->_id));
        if (a->faceMovement) {
            Vec3 v = w.Velocity(a->_id);
            if (v.x * v.x + v.z * v.z > 0.04f) t.SetRotation(QuatLookRotation(Vec3(v.x, 0.0f, v.z)));
        }
        a->_writtenVersion = t.version();
    }
}

void RegisterNavComponents() {
    auto& r = ComponentRegistry::Get();
    r.Register<NavSurface>();
    r.Register<NavObstacle>();
    r.Register<NavAgent>();
}

}  // namespace ff
