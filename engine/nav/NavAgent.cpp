/*
 * Connects the navigation components to the one NavSystem, which owns the crowd's world. Switching
 * a surface or obstacle on or off only marks the mesh dirty; the rebuild waits for the next
 * EnsureBuilt, so several changes in a row cost one build. Agents sit in two parallel arrays,
 * _agents and _ids, indexed by the agent's _slot, where -1 means not registered. Each Step sends
 * the game's changes to the crowd, updates it and writes the resulting motion back to the
 * transforms.
 */
#include "engine/nav/NavAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Growth.h"
#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/nav/NavWorldDetail.h"

namespace ff {
namespace {

// Only the yaw of the rotation is kept; pitch and roll are dropped. A forward of (0,0,1) gives 0
// and (1,0,0) gives a quarter turn. The absolute value keeps half extents positive under a
// mirrored scale: size 4 at scale -0.5 gives 1.
NavBox BoxOf(const Transform& t, Vec3 center, Vec3 size) {
    NavBox box;
    box.center = t.TransformPoint(center);
    box.halfExtents = glm::abs(size * t.lossyScale()) * 0.5f;
    Vec3 f = t.rotation() * Vec3(0, 0, 1);
    box.yawRadians = std::atan2(f.x, f.z);
    return box;
}

// Keeps the order of the remaining items, which matters because the mesh cache knows its input by
// order. An item that is not in the list changes nothing.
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
    // Pending surface and obstacle changes go in first, so the world takes the target with the
    // current mesh in place.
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

// Made on first use, with whatever settings are held at that time. OnSceneChanged replaces it, so
// don't keep the reference across a scene change.
NavWorld& NavSystem::world() {
    if (!_world) _world = std::make_unique<NavWorld>(_settings, &_meshes);
    return *_world;
}

void NavSystem::OnSceneChanged(Scene& scene) {
    _settings = scene.settings.Get<NavSettings>();
    // Destinations may sit well above or below the ground (a sinking fort, a castle gate on a step): snap
    // them to the ground under them rather than giving up.
    _settings.snapHalfExtents = Vec3(2.0f, 20.0f, 2.0f);
    // The old scene's agents are gone; a fresh world starts empty. The mesh cache stays: a scene loaded
    // again (a level replayed) finds its meshes there.
    _world = std::make_unique<NavWorld>(_settings, &_meshes);
    // An agent that outlives the change must not keep its old slot: when switched off later it
    // would empty another agent's place in the new list. With -1 its Unregister returns at once.
    for (AgentSlot& s : _agents) {
        if (s.agent) s.agent->_slot = -1;
    }
    _agents.clear();
    _ids.clear();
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
    // The mesh must be up to date before the agent is placed on it.
    EnsureBuilt();
    NavAgentParams params;
    params.radius = a.radius;
    params.height = a.height;
    params.maxSpeed = a.speed;
    params.maxAcceleration = a.acceleration;
    a._id = world().AddAgent(a.transform().position(), params);
    // The applied values record what the crowd was last told, and Step sends speed and the stop
    // flag again only when they differ. Radius, height and acceleration are read only here, so a
    // change to them waits until the agent is next switched on.
    a._appliedSpeed = a.speed;
    a._appliedStopped = a.isStopped;
    if (a.isStopped) world().SetStopped(a._id, true);
    if (a._hasDestination) world().SetDestination(a._id, a._destination);
    a._slot = static_cast<int32_t>(_agents.size());
    ReserveOneMore(_agents);
    ReserveOneMore(_ids);
    // The transform's present version counts as already written, so the first Step does not take
    // the starting position for a teleport.
    _agents.push_back({&a, &a.transform(), a.transform().version(), a.faceMovement});
    _ids.push_back(a._id);
}

void NavSystem::Unregister(NavAgent& a) {
    if (a._slot < 0) return;
    if (_world) _world->RemoveAgent(a._id);
    // The slot is emptied and not erased, because erasing would shift the agents behind it and
    // make their _slot values wrong.
    _agents[static_cast<size_t>(a._slot)] = AgentSlot{};
    _ids[static_cast<size_t>(a._slot)] = NavAgentId{};
    ++_holes;
    a._slot = -1;
    a._id = NavAgentId{};
}

// Runs only with more than 64 holes that also make up more than half of the slots: of 200 slots,
// 101 holes are compacted and 100 are not. Agents move down in order, and out never passes i, so
// no unread entry is overwritten. Both arrays and each agent's _slot must change together.
void NavSystem::CompactAgents() {
    if (_holes <= 64 || _holes * 2 <= _agents.size()) return;
    size_t out = 0;
    for (size_t i = 0; i < _agents.size(); ++i) {
        if (!_agents[i].agent) continue;
        _agents[i].agent->_slot = static_cast<int32_t>(out);
        _agents[out] = _agents[i];
        _ids[out++] = _ids[i];
    }
    _agents.resize(out);
    _ids.resize(out);
    _holes = 0;
}

void NavSystem::EnsureBuilt() {
    if (_dirty) Rebuild();
}

void NavSystem::BoxesWithout(std::span<GameObject* const> switchedOff, std::vector<NavBox>& surfaces,
                             std::vector<NavBox>& obstacles) const {
    auto kept = [&](const Component& c) {
        for (GameObject* gone : switchedOff) {
            if (gone && c.transform().IsChildOf(gone->transform())) return false;
        }
        return true;
    };
    // In the order they were switched on, as a rebuild reads them: the cache knows a mesh by its input in
    // that order.
    for (NavSurface* s : _surfaces) {
        if (kept(*s)) surfaces.push_back(s->WorldBox());
    }
    for (NavObstacle* o : _obstacles) {
        if (kept(*o)) obstacles.push_back(o->WorldBox());
    }
}

// Works on the cache alone; the world keeps its mesh and the dirty flag is untouched. The later
// rebuild finds this mesh only if its boxes, their order and the settings are the same.
bool NavSystem::PrebuildMesh(std::span<GameObject* const> switchedOff) {
    std::vector<NavBox> surfaces, obstacles;
    BoxesWithout(switchedOff, surfaces, obstacles);
    if (surfaces.empty()) return false;
    NavMeshLookup found = _meshes.Get(surfaces, obstacles, _settings);
    if (!found.mesh) {
        Log::Error("nav: navigation mesh not built ahead: " + found.error);
        return false;
    }
    Log::Info("nav: mesh " + std::string(found.fromCache ? "for later already kept" : "built ahead") +
              " with " + std::to_string(found.polygonCount) + " polygons");
    return true;
}

void NavSystem::Rebuild() {
    // Cleared before the early return, so a scene without surfaces does not gather its boxes again
    // at every EnsureBuilt.
    _dirty = false;
    std::vector<NavBox> surfaces, obstacles;
    BoxesWithout({}, surfaces, obstacles);
    if (surfaces.empty()) return;
    world().Build(surfaces, obstacles);
    ++_builds;
}

void NavSystem::Step(float dt) {
    EnsureBuilt();
    if (!_world) return;
    // Must come before the sweeps, which use one index for _agents, _ids and the motion batches.
    CompactAgents();
    NavWorld& w = *_world;
    // What game code changed since the crowd last wrote the transforms.
    const size_t count = _agents.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count && _agents[i + kPrefetchAhead].agent) {
            Prefetch(_agents[i + kPrefetchAhead].agent);
            Prefetch(_agents[i + kPrefetchAhead].transform);
        }
        AgentSlot& s = _agents[i];
        NavAgent* a = s.agent;
        if (!a) continue;
        // A version other than the one stored after the last write means something else changed
        // the transform since, so the crowd's agent is moved to match.
        if (s.transform->version() != s.writtenVersion) w.Teleport(_ids[i], s.transform->position());
        if (a->isStopped != a->_appliedStopped) {
            w.SetStopped(_ids[i], a->isStopped);
            a->_appliedStopped = a->isStopped;
        }
        if (a->speed != a->_appliedSpeed) {
            w.SetSpeed(_ids[i], a->speed);
            a->_appliedSpeed = a->speed;
        }
        // Nothing runs between the two sweeps that could change it.
        s.faceMovement = a->faceMovement;
    }
    w.Update(dt);
    // The crowd's motion comes over in batches of a fixed size, each written to the transforms before
    // the next is read: nothing the writes do reaches the crowd, and the buffer does not grow with it.
    _motion.resize(kMotionBatch);
    for (size_t i = 0; i < count; ++i) {
        // For 600 slots this reads 256, 256 and 88. Holes are part of a batch, which keeps the
        // motion index in line with the slots; their results are skipped below.
        if (i % kMotionBatch == 0) {
            const size_t batch = std::min(kMotionBatch, count - i);
            w.ReadMotion(std::span<const NavAgentId>(_ids.data() + i, batch),
                         std::span<NavMotion>(_motion.data(), batch));
        }
        if (i + kPrefetchAhead < count && _agents[i + kPrefetchAhead].agent) {
            Prefetch(_agents[i + kPrefetchAhead].transform);
        }
        AgentSlot& s = _agents[i];
        if (!s.agent) continue;
        Transform& t = *s.transform;
        const NavMotion& m = _motion[i % kMotionBatch];
        t.SetPosition(m.position);
        // The limit is a squared speed: 0.04 is 0.2 m/s. At 0.3 m/s (0.09) the object turns, at
        // 0.1 m/s (0.01) it keeps its facing, so a nearly still agent does not spin with tiny
        // velocities. Height is left out, so slopes do not tilt the object.
        if (s.faceMovement && m.velocity.x * m.velocity.x + m.velocity.z * m.velocity.z > 0.04f)
            t.SetRotation(QuatLookRotation(Vec3(m.velocity.x, 0.0f, m.velocity.z)));
        // Taken after both writes; otherwise the next Step would see the crowd's own movement as a
        // teleport.
        s.writtenVersion = t.version();
    }
}

// Registers the three concrete components. Their shared base, NavBoxComponent, is not registered
// itself.
void RegisterNavComponents() {
    auto& r = ComponentRegistry::Get();
    r.Register<NavSurface>();
    r.Register<NavObstacle>();
    r.Register<NavAgent>();
}

}  // namespace ff
