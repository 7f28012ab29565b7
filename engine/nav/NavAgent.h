// Path finding as scene components: walkable surfaces and obstacles (boxes) from which the navigation mesh
// is built, and path agents that walk on it as members of one crowd. Switching a surface or obstacle on or
// off rebuilds the mesh (at most once a frame; a mesh built before for the same boxes is taken from the
// mesh cache instead); switching an agent on places it on the mesh at its transform; moving an enabled
// agent's transform from game code teleports it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavWorld.h"

namespace ff {

// A box in the object's space, placed by its transform: the walkable top of a surface or a solid obstacle.
class NavBoxComponent : public Component {
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    NavBox WorldBox() const;

protected:
    template <class V>
    void BoxFields(V& v) {
        v("center", center);
        v("size", size);
    }
};

class NavSurface : public NavBoxComponent {
    FF_COMPONENT(NavSurface)
public:
    template <class V>
    void Fields(V& v) {
        BoxFields(v);
    }
    void OnEnable() override;
    void OnDisable() override;
};

class NavObstacle : public NavBoxComponent {
    FF_COMPONENT(NavObstacle)
public:
    template <class V>
    void Fields(V& v) {
        BoxFields(v);
    }
    void OnEnable() override;
    void OnDisable() override;
};

class NavAgent : public Component {
    FF_COMPONENT(NavAgent)
public:
    // As NavAgentParams reads them: [Limit: >= 0] [Units: m/s], [Limit: > 0] [Units: m] for the radius and
    // the height, [Limit: >= 0] [Units: m/s^2]; a value outside its limit is replaced by the default with
    // one error line.
    float speed = 3.5f;
    float radius = 0.25f;
    float height = 1.0f;
    float acceleration = 28.0f;
    // Halts the agent where it stands while set; it keeps its destination.
    bool isStopped = false;
    // Turn the object to face where it walks.
    bool faceMovement = true;

    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("radius", radius);
        v("height", height);
        v("acceleration", acceleration);
        v("isStopped", isStopped);
        v("faceMovement", faceMovement);
    }

    void SetDestination(Vec3 target);
    Vec3 destination() const { return _destination; }
    bool hasDestination() const { return _hasDestination; }
    Vec3 velocity() const;
    float remainingDistance() const;
    bool isOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    NavAgentId _id;
    int32_t _slot = -1;
    Vec3 _destination{0.0f};
    bool _hasDestination = false;
    bool _appliedStopped = false;
    float _appliedSpeed = -1.0f;
};

// Owns the scene's navigation world and moves its agents in the PathAgents phase of the frame: one sweep over the
// enabled agents hands the crowd what game code changed (moved transforms, stopped flags, speeds), the
// crowd steps, and a second sweep writes every agent's position and facing back to its transform.
// Meshes are kept in a cache shared by the scenes of the run (see NavMeshCache), keyed by everything they
// are built from.
class NavSystem : public EngineSystem {
public:
    static NavSystem& Get();  // installed in the PathAgents phase by InstallEngineSystems

    void Step(float dt) override;
    void OnSceneChanged(Scene& scene) override;

    NavWorld& world();
    // Rebuilds now if surfaces or obstacles changed since the last build.
    void EnsureBuilt();
    void MarkDirty() { _dirty = true; }

    // Builds now, into the mesh cache, the mesh of the enabled surfaces and obstacles as they will be once
    // those on the given objects or below them are switched off, so that switching them off later takes
    // that mesh instead of building one in the frame it happens. For a scene to call while it loads, for
    // each set of obstacles it will take away. False (with one error line if the build failed) when no
    // mesh could be made of what is left.
    bool PrebuildMesh(std::span<GameObject* const> switchedOff);
    const NavMeshCache& meshCache() const { return _meshes; }

    void Register(NavSurface& s);
    void Unregister(NavSurface& s);
    void Register(NavObstacle& o);
    void Unregister(NavObstacle& o);
    void Register(NavAgent& a);
    void Unregister(NavAgent& a);
    size_t AgentCount() const { return _agents.size() - _holes; }
    // Times the world took a new mesh (built or from the cache) since the scene began.
    int builds() const { return _builds; }

private:
    // An enabled agent as the frame's two sweeps see it. Kept in the order agents were switched on (a
    // switched-off agent leaves a hole until holes are many): the crowd is told of changes in this order,
    // and an agent put back on the mesh takes the first free crowd slot, so the order is part of the walk.
    struct AgentSlot {
        NavAgent* agent = nullptr;  // null for a hole
        Transform* transform = nullptr;
        uint32_t writtenVersion = 0;  // the transform's version after the crowd last wrote it
        bool faceMovement = false;
    };

    NavSystem() = default;
    void Rebuild();
    void BoxesWithout(std::span<GameObject* const> switchedOff, std::vector<NavBox>& surfaces,
                      std::vector<NavBox>& obstacles) const;
    void CompactAgents();

    NavSettings _settings;
    NavMeshCache _meshes;
    std::unique_ptr<NavWorld> _world;
    std::vector<NavSurface*> _surfaces;
    std::vector<NavObstacle*> _obstacles;
    std::vector<AgentSlot> _agents;
    std::vector<NavAgentId> _ids;    // beside _agents: the world's id of each, null for a hole
    static constexpr size_t kMotionBatch = 256;
    std::vector<NavMotion> _motion;  // what the world reports after its step, kMotionBatch agents at a time
    size_t _holes = 0;
    bool _dirty = false;
    int _builds = 0;
};

void RegisterNavComponents();

}  // namespace ff
