// The navigation world in a browser: the same agents, ids, path states and log lines as the desktop's
// engine/nav/NavWorld.cpp, with the mesh and the crowd in the page's navigation module (Recast/Detour
// compiled to WebAssembly by its JavaScript port, driven by tools/web/page/nav-bridge.mjs through
// nav-lib.js). Meshes are built and shared as on the desktop (the page holds them, PageMesh.h). Per
// frame there is one call into the page: it steps the crowd and writes every agent's position, velocity,
// path state and corners into `records`, which the per-agent reads here use.
//
// The page's crowd is made with room for crowdCapacity agents at once: Detour walks a crowd the same at
// any size, which is what the desktop's growing crowd relies on too, so the room counted here
// (CrowdCapacity) starts and doubles as the desktop's while the walk is the same. Crowd(), Mesh() and
// Query() hand out the game's handles to the page's objects, not Detour's (the tools that read Detour's
// own are desktop programs).
#include "engine/nav/NavWorld.h"
#include "engine/nav/NavWorldDetail.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/web/PageMesh.h"

extern "C" {
// Gives the page's handle for the crowd, or 0 when it could not be made.
int ff_nav_create(int mesh, const float* settings);
void ff_nav_destroy(int world);
// `out` is filled as a Nearest: the polygon reference, then three floats.
int ff_nav_nearest(int world, float x, float y, float z, float hx, float hy, float hz, void* out);
// Gives the crowd slot from 0 up, -1 when the crowd is full, or another negative number when the
// point is not on the mesh. `out` receives the position the agent was really put at.
int ff_nav_add(int world, float x, float y, float z, const float* params, float* out);
void ff_nav_remove(int world, int index);
void ff_nav_params(int world, int index, const float* params);
void ff_nav_request(int world, int index, unsigned ref, float x, float y, float z);
void ff_nav_reset(int world, int index);
void ff_nav_hold(int world, int index, float* out);
void ff_nav_teleport(int world, int index, unsigned ref, float x, float y, float z);
// Nonzero when the path gets to the target; otherwise `out` holds the point where the path ends.
int ff_nav_path_reaches(int world, int index, unsigned ref, float x, float y, float z, float* out);
void ff_nav_update(int world, float dt, float* records);
}

// In the browser the crowd is the page's: this is the game's side of it.
class dtCrowd {
public:
    // One record per crowd slot (nav-bridge.mjs RECORD): position, velocity, target state, distance
    // through the corners, the last corner, whether it ends the path.
    static constexpr int kRecord = 12;
    // The page's handle; 0 means the page holds nothing for this object.
    int world = 0;
    // Sized once in MakeCrowd for the settings' full capacity, so the page can write every slot
    // and growing the counted room needs no resize.
    std::vector<float> records;
    // Where a partial path ends (the nearest reachable point), per crowd slot.
    std::vector<glm::vec3> pathEnds;
    // Steps taken by this crowd. It begins again at 0 with each successful Build and times the
    // rechecks of partial paths.
    std::uint64_t frame = 0;
    // Takes a crowd slot, not an agent index, and does not check it, so callers first make sure
    // that crowdIndex is not -1. Slot 3 starts at float 36.
    const float* Record(int index) const { return &records[static_cast<size_t>(index) * kRecord]; }
    float* Record(int index) { return &records[static_cast<size_t>(index) * kRecord]; }
};
// Empty, because nearest-point queries go through the crowd's page handle. An object still exists
// so that Query() is not null while a mesh is built.
class dtNavMeshQuery {};

namespace ff {
namespace {

using namespace nav_detail;

// dtCrowdAgent target states.
constexpr int kTargetNone = 0;
constexpr int kTargetFailed = 1;
constexpr int kTargetValid = 2;
// A partial path is checked again this often (frames): the crowd replans it as its end comes near.
constexpr std::uint64_t kPartialRecheckFrames = 30;

// radius, height, maxAcceleration, maxSpeed, collisionQueryRange, pathOptimizationRange, separationWeight
struct CrowdParamsPacked {
    float values[7];
};

// A range of 0 is derived from the radius: a radius of 0.5 gives a query range of 6 and a path
// optimization range of 15.
CrowdParamsPacked Pack(const NavAgentParams& p) {
    return {{p.radius, p.height, p.maxAcceleration, p.maxSpeed,
             p.collisionQueryRange > 0 ? p.collisionQueryRange : 12.0f * p.radius,
             p.pathOptimizationRange > 0 ? p.pathOptimizationRange : 30.0f * p.radius, p.separationWeight}};
}

// The page writes straight into this through a void pointer, so the order and size of the fields
// must stay as they are.
struct Nearest {
    std::uint32_t ref;
    float x, y, z;
};

// Makes the slot's record that of an agent standing still with no path. Place and Teleport need it
// because reads before the next Update would otherwise see the slot's previous user or the place
// the agent jumped from.
void WriteRecordAt(dtCrowd& crowd, int index, glm::vec3 position) {
    float* r = crowd.Record(index);
    r[0] = position.x;
    r[1] = position.y;
    r[2] = position.z;
    r[3] = r[4] = r[5] = 0;
    r[6] = kTargetNone;
    r[7] = 0;
    r[8] = position.x;
    r[9] = position.y;
    r[10] = position.z;
    r[11] = 0;
}

glm::vec3 RecordPosition(const dtCrowd& crowd, int index) {
    const float* r = crowd.Record(index);
    return {r[0], r[1], r[2]};
}

}  // namespace

void NavWorld::CrowdDeleter::operator()(dtCrowd* crowd) const {
    // The handle is 0 when MakeCrowd gives up after the page refused, and then there is nothing in
    // the page to destroy.
    if (crowd && crowd->world) ff_nav_destroy(crowd->world);
    delete crowd;
}
void NavWorld::QueryDeleter::operator()(dtNavMeshQuery* query) const { delete query; }

NavWorld::NavWorld(NavSettings settings, NavMeshCache* meshes) : _settings(settings), _meshes(meshes) {}

NavWorld::~NavWorld() {
    // The crowd goes before the mesh it was created on, so the page does not lose the mesh under a
    // live crowd.
    _crowd.reset();
    _query.reset();
    _mesh.reset();
}

// ---- building

bool NavWorld::Build(std::span<const NavBox> surfaces, std::span<const NavBox> obstacles) {
    // Runs before any check, so a build that fails later still leaves agents with their last
    // positions and no half-valid mesh.
    Unload();

    if (std::string problem = CheckNavSettings(_settings); !problem.empty()) {
        Log::Error("nav: navigation mesh not built: " + problem);
        return false;
    }
    NavMeshLookup found;
    if (_meshes) {
        found = _meshes->Get(surfaces, obstacles, _settings);
    } else {
        NavMeshBuildResult built = BuildNavMesh(surfaces, obstacles, _settings);
        // Ownership moves into a shared pointer with the same deleter, so both ways of getting a
        // mesh end in the same kind of handle.
        found.mesh = SharedNavMesh(built.mesh.release(), NavMeshDeleter{});
        found.error = std::move(built.error);
        found.polygonCount = built.polygonCount;
    }
    if (!found.mesh) {
        Log::Error("nav: navigation mesh not built: " + found.error);
        return false;
    }
    const int bound = _settings.crowdCapacity;
    // Starts from the room reached earlier, if that is larger, and doubles until the living agents
    // fit or the bound is met. With 64 to start, a bound of 1000 and 300 agents it goes 64, 128,
    // 256, 512; with 900 agents the last step stops at 1000.
    int capacity = std::max(_crowdCapacity, std::min(_settings.crowdInitialCapacity, bound));
    while (capacity < _liveAgents && capacity < bound) capacity = std::min(bound, capacity * 2);
    // Must be set before MakeCrowd, which reads the page's handle from it.
    _mesh = std::move(found.mesh);
    _meshFromCache = found.fromCache;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd = MakeCrowd(capacity);
    if (!crowd) {
        _mesh.reset();
        Log::Error("nav: navigation mesh not built: out of memory for a crowd of " + std::to_string(capacity));
        return false;
    }
    _query = std::unique_ptr<dtNavMeshQuery, QueryDeleter>(new dtNavMeshQuery());
    _crowd = std::move(crowd);
    // Stored only once the crowd exists, so a failed build leaves the earlier room to start from
    // next time.
    _crowdCapacity = capacity;

    // Needs `_crowd` in place, since Place and Snap give up without it. Agents go in by slot
    // order, so when there are more than the bound, those in the higher slots are left off the
    // mesh.
    for (std::uint32_t i = 0; i < _agents.size(); ++i) {
        if (_agents[i].alive) Place(i);
    }
    Log::Info("nav: mesh " + std::string(_meshFromCache ? "kept from an earlier build" : "built") + " with " +
              std::to_string(found.polygonCount) + " polygons; " + std::to_string(_placedAgents) + " of " +
              std::to_string(_liveAgents) + " agents on it");
    return true;
}

std::unique_ptr<dtCrowd, NavWorld::CrowdDeleter> NavWorld::MakeCrowd(int capacity) const {
    (void)capacity;  // the page's crowd has room for the settings' bound from the start (see the top)
    const web::PackedNavSettings packed = web::Pack(_settings);
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd(new dtCrowd());
    crowd->world = ff_nav_create(_mesh->id, packed.values);
    if (!crowd->world) return nullptr;
    // Both arrays are indexed by crowd slot and use the settings' bound, not `capacity`, because
    // the page may hand out any slot up to it.
    crowd->records.assign(static_cast<size_t>(_settings.crowdCapacity) * dtCrowd::kRecord, 0.0f);
    crowd->pathEnds.assign(static_cast<size_t>(_settings.crowdCapacity), glm::vec3(0.0f));
    return crowd;
}

// Only raises the count that Place compares with; no agent moves and no record is touched. From 64
// with a bound of 100 it goes to 100, and then it returns false.
bool NavWorld::GrowCrowd() {
    const int bound = _settings.crowdCapacity;
    if (!_crowd || _crowdCapacity >= bound) return false;
    const int capacity = std::min(bound, std::max(1, _crowdCapacity) * 2);
    Log::Info("nav: crowd grown from " + std::to_string(_crowdCapacity) + " to " + std::to_string(capacity) +
              " agents");
    _crowdCapacity = capacity;
    return true;
}

// Turns every living agent into one off the mesh, keeping its parameters, stopped flag and
// destination for the next Build.
void NavWorld::Unload() {
    for (Agent& agent : _agents) {
        if (!agent.alive) continue;
        // While an agent walks, its record holds the true position and `agent.position` may be
        // old. It has to be copied out before the crowd is destroyed below.
        if (agent.crowdIndex >= 0) agent.position = RecordPosition(*_crowd, agent.crowdIndex);
        agent.crowdIndex = -1;
        agent.targetRef = 0;
        agent.holdRef = 0;
        agent.watchPath = false;
        agent.pathState = agent.hasDestination ? NavPathState::Unreachable : NavPathState::None;
    }
    _placedAgents = 0;
    _crowd.reset();
    _query.reset();
    _mesh.reset();
}

// ---- agents

void NavWorld::RemoveAgent(NavAgentId id) {
    // A second removal with the same id stops here, because the generation no longer matches.
    // Without that the slot would enter the free list twice and two agents could share it.
    Agent* agent = Find(id, "RemoveAgent");
    if (!agent) return;
    if (agent->crowdIndex >= 0) {
        ff_nav_remove(_crowd->world, agent->crowdIndex);
        --_placedAgents;
    }
    // Raising the generation makes all earlier ids of this slot stale. On overflow it goes from
    // 4294967295 to 1, so generation 0 is not handed out.
    const std::uint32_t next = agent->generation + 1;
    *agent = Agent{};
    agent->generation = next == 0 ? 1 : next;
    _freeSlots.push_back(id.index);
    --_liveAgents;
}

// Puts an agent that is off the mesh into the crowd at the ground nearest `agent.position`. On
// failure it stays off the mesh, keeps that position and is reported once. Calling it for an agent
// already in the crowd would give it a second crowd slot.
bool NavWorld::Place(std::uint32_t index) {
    Agent& agent = _agents[index];
    // Without a mesh this fails without a report, since the failed build has logged its own line.
    if (!_crowd) return false;
    auto fail = [&](const std::string& reason) {
        agent.pathState = agent.hasDestination ? NavPathState::Unreachable : NavPathState::None;
        ReportPlacement(index, reason.c_str());
        return false;
    };
    const std::string full = "the crowd is full (" + std::to_string(_settings.crowdCapacity) + " agents)";
    if (_placedAgents >= _crowdCapacity && !GrowCrowd()) return fail(full);

    std::uint32_t ref = 0;
    glm::vec3 onMesh;
    if (!Snap(agent.position, ref, onMesh)) return fail("there is no walkable ground near it");
    const CrowdParamsPacked params = Pack(agent.params);
    float placed[3];
    const int crowdIndex = ff_nav_add(_crowd->world, onMesh.x, onMesh.y, onMesh.z, params.values, placed);
    if (crowdIndex == -1) return fail(full);
    if (crowdIndex < 0) return fail("there is no walkable ground near it");

    // Set before Hold and PlanPath, which both address the crowd through it.
    agent.crowdIndex = crowdIndex;
    agent.position = glm::vec3(placed[0], placed[1], placed[2]);
    WriteRecordAt(*_crowd, crowdIndex, agent.position);
    // Back on the mesh, so a later failure to place it is worth a new line.
    agent.placementReported = false;
    ++_placedAgents;
    // Hold comes first, and PlanPath then sends no request for a stopped agent, so the agent stays
    // held while its target is still snapped and kept for resuming.
    if (agent.stopped) Hold(agent);
    if (agent.hasDestination) PlanPath(index);
    return true;
}

// Leaves `agent.position` alone: the caller sets it first, because from here on it is the position
// that reads return. The agent must be in the crowd.
void NavWorld::TakeOffMesh(Agent& agent) {
    ff_nav_remove(_crowd->world, agent.crowdIndex);
    agent.crowdIndex = -1;
    agent.targetRef = 0;
    agent.watchPath = false;
    agent.pathState = agent.hasDestination ? NavPathState::Unreachable : NavPathState::None;
    --_placedAgents;
}

void NavWorld::ReportUnreachable(std::uint32_t index, const char* reason) {
    Agent& agent = _agents[index];
    // Only the last reported target is remembered. Rechecks of one partial path stay quiet, but
    // going to A, then B, then A again can log three lines.
    if (agent.unreachableReported && DistanceSquared(agent.reportedTarget, agent.destination) < kSameSpot * kSameSpot)
        return;
    agent.unreachableReported = true;
    agent.reportedTarget = agent.destination;
    Log::Info(AgentName(index) + " cannot reach " + Text(agent.destination) + ": " + reason);
}

bool NavWorld::Snap(glm::vec3 point, std::uint32_t& ref, glm::vec3& onMesh) const {
    ref = 0;
    if (!_crowd) return false;
    Nearest found{};
    const glm::vec3 e = _settings.snapHalfExtents;
    // The box is the settings' half extents around the point. A reference of 0 counts as nothing
    // found even if the call itself succeeded.
    if (!ff_nav_nearest(_crowd->world, point.x, point.y, point.z, e.x, e.y, e.z, &found) || found.ref == 0) return false;
    ref = found.ref;
    onMesh = glm::vec3(found.x, found.y, found.z);
    return true;
}

void NavWorld::ApplyParams(const Agent& agent) {
    if (agent.crowdIndex < 0) return;
    const CrowdParamsPacked params = Pack(agent.params);
    ff_nav_params(_crowd->world, agent.crowdIndex, params.values);
}

// ---- destinations

void NavWorld::PlanPath(std::uint32_t index) {
    // Snaps the destination and asks the crowd for a path; the answer is picked up later by
    // WatchPath from Update. The agent must be in the crowd.
    Agent& agent = _agents[index];
    std::uint32_t ref = 0;
    glm::vec3 onMesh;
    if (!Snap(agent.destination, ref, onMesh)) {
        // A reference of 0 marks a destination without ground: resuming or teleporting then sends
        // no request, and RemainingDistance measures to the point asked for.
        agent.targetRef = 0;
        agent.watchPath = false;
        agent.pathState = NavPathState::Unreachable;
        // Drops the old path so the agent does not walk on to its former target. A stopped agent
        // is skipped because a reset would let go of its held place.
        if (!agent.stopped) ff_nav_reset(_crowd->world, agent.crowdIndex);
        ReportUnreachable(index, "there is no walkable ground near it");
        return;
    }
    agent.targetRef = ref;
    agent.target = onMesh;
    agent.pathState = NavPathState::Pending;
    agent.watchPath = true;
    // Stands in as the path's end until WatchPath learns that the path stops short of the target.
    _crowd->pathEnds[agent.crowdIndex] = onMesh;
    if (!agent.stopped) ff_nav_request(_crowd->world, agent.crowdIndex, ref, onMesh.x, onMesh.y, onMesh.z);
}

void NavWorld::WatchPath(std::uint32_t index) {
    Agent& agent = _agents[index];
    // Relies on Update having just rewritten the record; the state from before the step could
    // belong to an earlier request.
    const int targetState = static_cast<int>(_crowd->Record(agent.crowdIndex)[6]);
    switch (targetState) {
        case kTargetValid: {
            float end[3];
            const glm::vec3 t = agent.target;
            if (ff_nav_path_reaches(_crowd->world, agent.crowdIndex, agent.targetRef, t.x, t.y, t.z, end)) {
                agent.pathState = NavPathState::Complete;
                agent.watchPath = false;
                _crowd->pathEnds[agent.crowdIndex] = agent.target;
            } else {
                // Still watched: the crowd replans a partial path as its end comes near, and a long way
                // round may only be found then.
                agent.pathState = NavPathState::Partial;
                // RemainingDistance measures to this point, so a partial path counts down to where
                // the agent will really stop.
                _crowd->pathEnds[agent.crowdIndex] = glm::vec3(end[0], end[1], end[2]);
                ReportUnreachable(index, "no path leads there");
            }
            break;
        }
        case kTargetFailed:
        case kTargetNone:
            agent.pathState = NavPathState::Unreachable;
            agent.watchPath = false;
            ReportUnreachable(index, "path planning failed");
            break;
        // Any other state means the planning is still going on: the path state stays as it is and
        // the agent is looked at again after the next step.
        default:
            break;
    }
}

void NavWorld::ClearDestination(NavAgentId id) {
    Agent* agent = Find(id, "ClearDestination");
    if (!agent || !agent->hasDestination) return;
    agent->hasDestination = false;
    agent->targetRef = 0;
    agent->watchPath = false;
    agent->pathState = NavPathState::None;
    if (agent->crowdIndex >= 0 && !agent->stopped) {
        ff_nav_reset(_crowd->world, agent->crowdIndex);
        // Clears the copy here too, so the velocity reads as zero at once instead of after the
        // next Update.
        float* r = _crowd->Record(agent->crowdIndex);
        r[3] = r[4] = r[5] = 0;
        r[6] = kTargetNone;
    }
}

float NavWorld::RemainingDistance(NavAgentId id) const {
    const Agent* agent = Find(id, "RemainingDistance");
    if (!agent || !agent->hasDestination) return 0;
    // There is no snapped target to measure to in these cases, so the destination as asked for is
    // used.
    if (agent->crowdIndex < 0 || agent->targetRef == 0) return glm::distance(Position(id), agent->destination);
    const float* r = _crowd->Record(agent->crowdIndex);
    const glm::vec3 position(r[0], r[1], r[2]);
    // The corner fields mean something only for a valid path; before that the straight line to the
    // snapped target is used.
    if (static_cast<int>(r[6]) != kTargetValid) return glm::distance(position, agent->target);
    float distance = r[7];
    // The corners seen so far stop short of the path's end, so the rest is added as a straight
    // line. With 6 through the corners, the last one at the origin and the end at (3, 0, 4), the
    // result is 6 + 5 = 11.
    if (r[11] == 0) distance += glm::distance(glm::vec3(r[8], r[9], r[10]), _crowd->pathEnds[agent->crowdIndex]);
    return distance;
}

// ---- stopping, speed, teleporting

void NavWorld::SetStopped(NavAgentId id, bool stopped) {
    Agent* agent = Find(id, "SetStopped");
    // Stopping twice must not take a new hold, and resuming a walking agent must not ask for its
    // path again.
    if (!agent || agent->stopped == stopped) return;
    agent->stopped = stopped;
    // Off the mesh the flag is enough; Place holds the agent when it is put back.
    if (agent->crowdIndex < 0) return;
    if (stopped) {
        Hold(*agent);
    } else if (agent->hasDestination && agent->targetRef != 0) {
        // The snapped target was kept during the stop, so it is requested again without a new
        // search. Watching starts over because Update skips stopped agents.
        agent->pathState = NavPathState::Pending;
        agent->watchPath = true;
        ff_nav_request(_crowd->world, agent->crowdIndex, agent->targetRef, agent->target.x, agent->target.y,
                       agent->target.z);
    } else {
        ff_nav_reset(_crowd->world, agent->crowdIndex);  // lets go of the held place
    }
}

// Asks the page to fix the agent where it stands and copies the held position into the record, so
// reads before the next Update already see it there with no velocity. The agent must be in the
// crowd.
void NavWorld::Hold(Agent& agent) {
    float held[3];
    ff_nav_hold(_crowd->world, agent.crowdIndex, held);
    agent.holdPos = glm::vec3(held[0], held[1], held[2]);
    float* r = _crowd->Record(agent.crowdIndex);
    r[0] = held[0];
    r[1] = held[1];
    r[2] = held[2];
    r[3] = r[4] = r[5] = 0;
}

void NavWorld::Teleport(NavAgentId id, glm::vec3 position) {
    Agent* agent = Find(id, "Teleport");
    if (!agent) return;
    if (!Finite(position)) {
        Log::Error(AgentName(id.index) + ": teleport to " + Text(position) + " is not finite; ignored");
        return;
    }
    if (agent->crowdIndex < 0) {
        // An agent without ground is not tried again at the same spot, so writing its transform
        // back every frame costs no search.
        if (DistanceSquared(agent->position, position) < kSameSpot * kSameSpot) return;
        agent->position = position;
        Place(id.index);
        return;
    }

    // Read from the record, because `agent->position` is not updated while the agent walks.
    const glm::vec3 current = RecordPosition(*_crowd, agent->crowdIndex);
    const float dx = position.x - current.x;
    const float dz = position.z - current.z;
    // Height has its own, wider tolerance. With a climb height of 0.4, a point 0.3 above the agent
    // is taken as the same place, while one 0.5 above is snapped again.
    if (dx * dx + dz * dz < kSameSpot * kSameSpot &&
        std::fabs(position.y - current.y) <= std::fmax(_settings.maxClimb, kSameSpot))
        return;

    std::uint32_t ref = 0;
    glm::vec3 onMesh;
    if (!Snap(position, ref, onMesh)) {
        // Set before the report, which prints it, and kept as the place where the agent now waits.
        agent->position = position;
        TakeOffMesh(*agent);
        ReportPlacement(id.index, "there is no walkable ground near it");
        return;
    }
    ff_nav_teleport(_crowd->world, agent->crowdIndex, ref, onMesh.x, onMesh.y, onMesh.z);
    WriteRecordAt(*_crowd, agent->crowdIndex, onMesh);
    agent->position = onMesh;

    if (agent->stopped) {
        // The old hold belongs to the place it left, so a new one is taken here.
        Hold(*agent);
    } else if (agent->hasDestination && agent->targetRef != 0) {
        // The target has not moved, so its snapped point is used again; only the way from the new
        // place has to be planned.
        agent->pathState = NavPathState::Pending;
        agent->watchPath = true;
        ff_nav_request(_crowd->world, agent->crowdIndex, agent->targetRef, agent->target.x, agent->target.y,
                       agent->target.z);
    }
}

glm::vec3 NavWorld::Position(NavAgentId id) const {
    const Agent* agent = Find(id, "Position");
    if (!agent) return glm::vec3(0.0f);
    if (agent->crowdIndex < 0) return agent->position;
    return RecordPosition(*_crowd, agent->crowdIndex);
}

glm::vec3 NavWorld::Velocity(NavAgentId id) const {
    const Agent* agent = Find(id, "Velocity");
    // The stopped flag decides before the record does, so a held agent reads as still whatever the
    // step wrote there.
    if (!agent || agent->crowdIndex < 0 || agent->stopped) return glm::vec3(0.0f);
    const float* r = _crowd->Record(agent->crowdIndex);
    return {r[3], r[4], r[5]};
}

void NavWorld::ReadMotion(std::span<const NavAgentId> ids, std::span<NavMotion> out) const {
    // With spans of different length only the shared part is handled; further entries of `out` are
    // left untouched.
    const std::size_t count = std::min(ids.size(), out.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Agent* agent = Find(ids[i], "ReadMotion");
        NavMotion& motion = out[i];
        if (!agent) {
            motion = NavMotion{};
        } else if (agent->crowdIndex < 0) {
            motion.position = agent->position;
            motion.velocity = glm::vec3(0.0f);
        } else {
            const float* r = _crowd->Record(agent->crowdIndex);
            motion.position = glm::vec3(r[0], r[1], r[2]);
            motion.velocity = agent->stopped ? glm::vec3(0.0f) : glm::vec3(r[3], r[4], r[5]);
        }
    }
}

// ---- stepping

void NavWorld::Update(float dt) {
    // NaN fails the isfinite test, so it is refused here and does not reach the crowd, where it
    // could spread into positions.
    if (!std::isfinite(dt) || dt < 0) {
        Log::Error("nav: Update: time step " + std::to_string(dt) + " is not a time step; ignored");
        return;
    }
    // A step of 0 leaves the records and the frame count as they are.
    if (!_crowd || dt == 0) return;
    const auto started = std::chrono::steady_clock::now();
    // The one call of the frame: the crowd's step, held agents put back, every record written.
    ff_nav_update(_crowd->world, dt, _crowd->records.data());
    _crowdUpdateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The frame is added to the crowd slot below so that rechecks do not all fall on one frame:
    // slot 5 is due on frames 25, 55 and 85, slot 6 on 24, 54 and 84.
    const std::uint64_t frame = _crowd->frame++;

    for (std::uint32_t i = 0; i < _agents.size(); ++i) {
        Agent& agent = _agents[i];
        // Stopped agents are passed over although their path may be pending; SetStopped requests
        // it anew when they resume.
        if (!agent.alive || agent.crowdIndex < 0 || agent.stopped || !agent.watchPath) continue;
        // Partial paths are looked at again now and then (a path query each), the rest as they settle.
        if (agent.pathState == NavPathState::Partial &&
            (frame + static_cast<std::uint64_t>(agent.crowdIndex)) % kPartialRecheckFrames != 0)
            continue;
        WatchPath(i);
    }
}

}  // namespace ff
