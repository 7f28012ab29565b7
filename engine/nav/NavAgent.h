// Path finding as scene components: walkable surfaces and obstacles (boxes) from which the navigation mesh
// is built, and path agents that walk on it as members of one crowd. Switching a surface or obstacle on or
// off rebuilds the mesh (at most once a frame); switching an agent on places it on the mesh at its
// transform; moving an enabled agent's transform from game code teleports it.
#pragma once

#include <memory>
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
    uint32_t _writtenVersion = 0;
};

// Owns the scene's navigation world and moves its agents in the PathAgents phase of the frame.
class NavSystem : public EngineSystem {
public:
    static NavSystem& Get();  // adds itself to the engine when needed

    void Step(float dt) override;
    void OnSceneChanged(Scene& scene) override;

    NavWorld& world();
    // Rebuilds now if surfaces or obstacles changed since the last build.
    void EnsureBuilt();
    void MarkDirty() { _dirty = true; }

    void Register(NavSurface& s);
    void Unregister(NavSurface& s);
    void Register(NavObstacle& o);
    void Unregister(NavObstacle& o);
    void Register(NavAgent& a);
    void Unregister(NavAgent& a);
    size_t AgentCount() const { return _agents.size() - _holes; }
    int builds() const { return _builds; }

private:
    NavSystem() = default;
    void Rebuild();

    NavSettings _settings;
    std::unique_ptr<NavWorld> _world;
    std::vector<NavSurface*> _surfaces;
    std::vector<NavObstacle*> _obstacles;
    std::vector<NavAgent*> _agents;
    size_t _holes = 0;
    bool _dirty = false;
    int _builds = 0;
};

void RegisterNavComponents();

}  // namespace ff
