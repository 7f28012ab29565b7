// The navigation world: a navigation mesh built from boxes, and a crowd of path agents walking on it.
// Agents are known by stable ids that survive rebuilds; every per-frame call is O(1).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavTypes.h"

class dtCrowd;
class dtNavMeshQuery;
struct dtCrowdAgentParams;

namespace ff {

// Where an agent is and how fast it goes, as the transform sync reads them for many agents at once.
struct NavMotion {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
};

// Log lines: an agent that cannot be put on the mesh (no ground near it, or the crowd is full) gets one
// ff::Log::Error line, because it will not move until teleported or rebuilt onto ground; it is reported
// again only after it has been on the mesh in between. While no mesh is built agents wait without a line
// of their own (the failed build had its line). A destination out of reach is ordinary play (a gate is
// shut), so it gets one ff::Log::Info line per agent and target. Misuse (stale ids, numbers that are not
// finite) gets an error line per call; a null id is ignored quietly so that "no agent" can be passed on.
class NavWorld {
public:
    // With a mesh cache, a build whose whole input was built before (by this world or another one sharing
    // the cache) takes that mesh instead of building it again.
    explicit NavWorld(NavSettings settings = {}, NavMeshCache* meshes = nullptr);
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    const NavSettings& Settings() const { return _settings; }

    // (Re)builds the mesh and the crowd. Every agent is kept: it is put back at its current position with
    // its parameters, stopped flag and destination, and keeps its id. On failure (one error line) the world
    // has no mesh: agents keep their ids and positions and stay put until a later build succeeds.
    bool Build(std::span<const NavBox> surfaces, std::span<const NavBox> obstacles);
    bool IsBuilt() const { return _crowd != nullptr; }
    // Whether the mesh now walked on came out of the mesh cache rather than a build of this world's own.
    bool MeshFromCache() const { return _meshFromCache; }

    // Room in the crowd now. It starts at the settings' crowdInitialCapacity and grows (doubling, then by
    // a quarter past crowdDoublesUpTo), up to crowdCapacity, when an agent is placed in a full crowd: the
    // agents already walking move over with their paths, velocities and neighbourhoods, so growing changes
    // nothing in how they walk. It is kept across rebuilds. 0 before the first successful build.
    int CrowdCapacity() const { return _crowdCapacity; }

    // The agent is snapped to the mesh within the settings' snap box. When it cannot be (nothing near, the
    // crowd is full, no mesh yet) the id is still valid: the agent stays at `position` and is placed by a
    // later Teleport or Build. Returns a null id only for a position that is not finite.
    NavAgentId AddAgent(glm::vec3 position, const NavAgentParams& params = {});
    void RemoveAgent(NavAgentId id);
    bool Contains(NavAgentId id) const;
    int AgentCount() const { return _liveAgents; }
    // Agents walking in the crowd (the rest stay put off the mesh).
    int PlacedAgentCount() const { return _placedAgents; }
    bool IsOnMesh(NavAgentId id) const;

    // Walks to the mesh point nearest `target`. Setting the same target again (within a centimetre) costs
    // nothing, so callers may set it every frame. A target with no mesh near it leaves the agent where it
    // is; a target on ground it cannot reach makes it walk as far as it can (see PathState).
    void SetDestination(NavAgentId id, glm::vec3 target);
    // The agent halts where it is.
    void ClearDestination(NavAgentId id);
    bool HasDestination(NavAgentId id) const;
    NavPathState PathState(NavAgentId id) const;
    // Along the path to where it ends (the nearest reachable point when the target is out of reach),
    // counted through the next few corners and then in a straight line; a straight line while the path is
    // still being planned or when there is none. 0 without a destination.
    float RemainingDistance(NavAgentId id) const;

    // A stopped agent halts at once and holds its place (others walk round it); it keeps its destination
    // and walks on to it when resumed.
    void SetStopped(NavAgentId id, bool stopped);
    bool IsStopped(NavAgentId id) const;
    void SetSpeed(NavAgentId id, float maxSpeed);
    float Speed(NavAgentId id) const;

    // Jumps to the mesh point nearest `position`, keeping the destination. A point within a centimetre
    // (horizontally, and within the climb height vertically) of where the agent is costs nothing, so a
    // transform may be written back every frame. A point with no mesh near takes the agent off the mesh.
    void Teleport(NavAgentId id, glm::vec3 position);

    // On the mesh surface for an agent on the mesh; the position it was given for one that is not.
    glm::vec3 Position(NavAgentId id) const;
    glm::vec3 Velocity(NavAgentId id) const;
    // Position and Velocity of many agents in one pass: out[i] for ids[i] (out is as long as ids or longer).
    // A null or removed id reads as no motion at the origin, a removed one with an error line as above.
    void ReadMotion(std::span<const NavAgentId> ids, std::span<NavMotion> out) const;

    // The mesh point nearest `point` within the snap box, if there is one.
    std::optional<glm::vec3> NearestPoint(glm::vec3 point) const;

    // Steps the crowd by dt seconds.
    void Update(float dt);
    // Wall time spent inside the crowd's own update since the world was made, in seconds: what a profile
    // of a run compares the rest of the frame with.
    double crowdUpdateSeconds() const { return _crowdUpdateSeconds; }

    // For tools, debug drawing and benchmarks; null while no mesh is built. Crowd indices are not agent ids.
    dtCrowd* Crowd() { return _crowd.get(); }
    const dtNavMesh* Mesh() const { return _mesh.get(); }
    const dtNavMeshQuery* Query() const { return _query.get(); }

private:
    // One per slot of _slots, which owns the ids' generations; `alive` while the slot has an agent. The
    // flags are kept together, as a battle has thousands of these.
    struct Agent {
        bool alive = false;
        bool stopped = false;
        bool hasDestination = false;
        bool watchPath = false;  // path result not yet known, or partial and may still complete
        bool placementReported = false;
        bool unreachableReported = false;
        NavPathState pathState = NavPathState::None;
        int crowdIndex = -1;  // -1 while off the mesh
        NavAgentParams params;
        glm::vec3 position{0.0f};     // where an agent off the mesh stays
        glm::vec3 destination{0.0f};  // as asked for
        std::uint32_t targetRef = 0;  // polygon of the destination snapped to the mesh
        glm::vec3 target{0.0f};
        glm::vec3 reportedTarget{0.0f};
        std::uint32_t holdRef = 0;  // where a stopped agent holds
        glm::vec3 holdPos{0.0f};
    };

    struct CrowdDeleter {
        void operator()(dtCrowd* crowd) const;
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* query) const;
    };

    double _crowdUpdateSeconds = 0.0;

    Agent* Find(NavAgentId id, const char* operation);
    const Agent* Find(NavAgentId id, const char* operation) const;
    void Unload();
    // A crowd of this capacity on the current mesh, set up as every crowd of this world is; null when out
    // of memory.
    std::unique_ptr<dtCrowd, CrowdDeleter> MakeCrowd(int capacity) const;
    bool GrowCrowd();
    // The room a full crowd of `capacity` grows to (NavSettings::crowdDoublesUpTo).
    int GrownCapacity(int capacity) const;
    bool Place(std::uint32_t index);
    void TakeOffMesh(Agent& agent);
    void PlanPath(std::uint32_t index);
    void Hold(Agent& agent);
    void WatchPath(std::uint32_t index);
    void ReportPlacement(std::uint32_t index, const char* reason);
    void ReportUnreachable(std::uint32_t index, const char* reason);
    bool Snap(glm::vec3 point, std::uint32_t& ref, glm::vec3& onMesh) const;
    void ApplyParams(const Agent& agent);
    dtCrowdAgentParams CrowdParams(const NavAgentParams& params) const;

    NavSettings _settings;
    NavMeshCache* _meshes = nullptr;
    SharedNavMesh _mesh;
    bool _meshFromCache = false;
    int _crowdCapacity = 0;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> _query;
    std::unique_ptr<dtCrowd, CrowdDeleter> _crowd;
    IdSlots _slots;
    std::vector<Agent> _agents;
    int _liveAgents = 0;
    int _placedAgents = 0;
};

}  // namespace ff
