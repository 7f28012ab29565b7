/*
 * Moves agents over a navigation mesh with Detour's crowd, and keeps a record of each agent that
 * outlives both. Build makes mesh, query and crowd and places every live agent; Unload drops them
 * but keeps the records, so the next Build can place the agents again. An agent's crowdIndex links
 * its record to a crowd slot and is -1 while it has none; every use of the crowd for an agent
 * depends on it. Destinations are snapped to the mesh, handed to the crowd, and watched by Update
 * until the path's outcome is known.
 */
#include "engine/nav/NavWorld.h"
#include "engine/nav/NavWorldDetail.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"

namespace ff {

// Snap hands polygon refs out as std::uint32_t, and the agents' target and hold refs are filled
// and passed back in that form; 64-bit refs would be cut short.
static_assert(sizeof(dtPolyRef) == sizeof(std::uint32_t),
              "the navigation world is built for Detour with 32-bit polygon refs");
// NavTypes.h writes the floor out as a number without including Detour, so this is what stops the
// two from drifting apart.
static_assert(NavSettingLimits::kMinCorridorPolygons == DT_CROWD_MIN_PATH_RESULT,
              "the corridor's floor is Detour's");

namespace {

using namespace nav_detail;

// Nearest-polygon look-ups need no search nodes; path planning happens in the crowd's own queries.
constexpr int kQueryNodes = 512;

glm::vec3 ToVec(const float* p) {
    return glm::vec3(p[0], p[1], p[2]);
}

// The crowd's resetMoveTarget keeps the velocities, and an agent without a target keeps being moved by its
// last desired velocity: halting takes clearing them.
void ZeroMotion(dtCrowdAgent* agent) {
    dtVset(agent->dvel, 0, 0, 0);
    dtVset(agent->nvel, 0, 0, 0);
    dtVset(agent->vel, 0, 0, 0);
    agent->desiredSpeed = 0;
}

// Keeps what is usable and names what is not, so that a bad field costs one error line, not the agent.
}  // namespace

// Detour objects come from Detour's own allocator, so they must go back through its free
// functions; a plain delete would not match.
void NavWorld::CrowdDeleter::operator()(dtCrowd* crowd) const {
    dtFreeCrowd(crowd);
}
void NavWorld::QueryDeleter::operator()(dtNavMeshQuery* query) const {
    dtFreeNavMeshQuery(query);
}

NavWorld::NavWorld(NavSettings settings, NavMeshCache* meshes) : _settings(settings), _meshes(meshes) {}

NavWorld::~NavWorld() {
    // The crowd and the query point into the mesh.
    _crowd.reset();
    _query.reset();
    _mesh.reset();
}

// ---- building

bool NavWorld::Build(std::span<const NavBox> surfaces, std::span<const NavBox> obstacles) {
    // Comes before every check, so a Build that fails leaves no mesh and no placed agents, never
    // the earlier mesh under new inputs.
    Unload();

    // Checked here as well as by the build: a mesh from the cache skips the build's own check, and the
    // crowd settings must hold for every world.
    if (std::string problem = CheckNavSettings(_settings); !problem.empty()) {
        Log::Error("nav: navigation mesh not built: " + problem);
        return false;
    }
    NavMeshLookup found;
    if (_meshes) {
        found = _meshes->Get(surfaces, obstacles, _settings);
    } else {
        NavMeshBuildResult built = BuildNavMesh(surfaces, obstacles, _settings);
        // Ownership passes from the builder's result to a shared pointer, so that from here on a
        // fresh mesh and one from the cache are handled alike. A failed build gives a null mesh,
        // and its error text is logged below.
        found.mesh = SharedNavMesh(built.mesh.release(), NavMeshDeleter{});
        found.error = std::move(built.error);
        found.polygonCount = built.polygonCount;
    }
    if (!found.mesh) {
        Log::Error("nav: navigation mesh not built: " + found.error);
        return false;
    }
    // Held in a local until the crowd exists too, so _query is not left set when the crowd cannot
    // be made.
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(found.mesh.get(), kQueryNodes))) {
        Log::Error("nav: navigation mesh not built: out of memory for its query");
        return false;
    }
    // The crowd keeps the room it has grown to, and starts with room for the agents already waiting.
    const int bound = _settings.crowdCapacity;
    // Unload leaves _crowdCapacity alone, so a rebuild does not shrink the crowd. With the default
    // settings and 300 agents waiting, a first build starts at 128 and goes through 256 to 512.
    // Agents beyond crowdCapacity do not raise the bound; Place turns them away.
    int capacity = std::max(_crowdCapacity, std::min(_settings.crowdInitialCapacity, bound));
    while (capacity < _liveAgents && capacity < bound) capacity = GrownCapacity(capacity);
    // Must be set before MakeCrowd, which reads _mesh to initialise the crowd; the failure branch
    // below takes it back.
    _mesh = std::move(found.mesh);
    _meshFromCache = found.fromCache;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd = MakeCrowd(capacity);
    if (!crowd) {
        _mesh.reset();
        Log::Error("nav: navigation mesh not built: out of memory for a crowd of " +
                   std::to_string(capacity));
        return false;
    }
    // Query and crowd are set together, before any agent is placed: Place needs the crowd, and
    // Snap refuses to work without both.
    _query = std::move(query);
    _crowd = std::move(crowd);
    _crowdCapacity = capacity;

    // Unload has reset _placedAgents to 0, and Place counts it up again. An agent that cannot be
    // placed does not fail the build; it keeps its record and its crowdIndex of -1.
    for (std::uint32_t i = 0; i < _agents.size(); ++i) {
        if (_agents[i].alive) Place(i);
    }
    Log::Info("nav: mesh " + std::string(_meshFromCache ? "kept from an earlier build" : "built") + " with " +
              std::to_string(found.polygonCount) + " polygons; " + std::to_string(_placedAgents) + " of " +
              std::to_string(_liveAgents) + " agents on it");
    return true;
}

// Needs _mesh to be set already. Returns null when either the allocation or the crowd's init
// fails, and changes nothing in the world itself, so GrowCrowd can call it while the old crowd is
// still in use.
std::unique_ptr<dtCrowd, NavWorld::CrowdDeleter> NavWorld::MakeCrowd(int capacity) const {
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
    if (!crowd || !crowd->init(capacity, _settings.maxAgentRadius, _mesh.get(), _settings.corridorPolygons))
        return nullptr;

    // Velocity-sampling quality by NavAvoidance (Low, Medium, High), kept in avoidance slots 0..2.
    struct Quality {
        unsigned char divs, rings, depth;
    };
    // The order must match the enum: CrowdParams picks the slot as avoidance - 1, so Low (1) reads
    // slot 0 and High (3) reads slot 2.
    constexpr Quality kQualities[] = {{5, 2, 1}, {5, 2, 2}, {7, 3, 3}};
    for (int i = 0; i < 3; ++i) {
        // Starts from the slot's present values, so that only the three sampling fields change and
        // the weights keep Detour's defaults.
        dtObstacleAvoidanceParams params = *crowd->getObstacleAvoidanceParams(i);
        params.adaptiveDivs = kQualities[i].divs;
        params.adaptiveRings = kQualities[i].rings;
        params.adaptiveDepth = kQualities[i].depth;
        crowd->setObstacleAvoidanceParams(i, &params);
    }
    // Filter 0 is the one each agent gets in CrowdParams and the one Snap searches with. Sharing
    // it means a snapped point lies on a polygon the crowd may also walk; a different filter in
    // either place would break that.
    dtQueryFilter* filter = crowd->getEditableFilter(0);
    filter->setIncludeFlags(kNavPolyWalkable);
    filter->setExcludeFlags(0);
    return crowd;
}

// A full crowd is made again larger (GrownCapacity) rather than turning an agent away. Each agent goes over
// whole: crowd slots in the same order (so the same numbers, as the old crowd was full), its corridor,
// boundary, neighbours, velocities, corners and move request; only a path search waiting in the old crowd's
// queue is queued again. Walking on is then what it would have been in a crowd this size from the start.
int NavWorld::GrownCapacity(int capacity) const {
    // The quarter is rounded up. With the default settings 1024 grows by 256 to 1280, and that by
    // 320 to 1600; from 3907 the step of 977 would give 4884, which is cut to the bound of 4096.
    // Each call adds at least one slot until the bound is reached, so the loop in Build ends.
    const int step = capacity < _settings.crowdDoublesUpTo ? capacity : (capacity + 3) / 4;
    const long long grown = static_cast<long long>(capacity) + std::max(1, step);
    return static_cast<int>(std::min<long long>(_settings.crowdCapacity, grown));
}

// The new crowd is filled completely before it replaces the old one, so every return of false
// leaves the old crowd, its capacity and the agents' slots as they were. Any slot number or
// dtCrowdAgent pointer taken before a successful call must be fetched again.
bool NavWorld::GrowCrowd() {
    const int bound = _settings.crowdCapacity;
    if (!_crowd || _crowdCapacity >= bound) return false;
    const int capacity = GrownCapacity(std::max(1, _crowdCapacity));
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd = MakeCrowd(capacity);
    if (!crowd) {
        Log::Error("nav: out of memory for a crowd of " + std::to_string(capacity) + "; it stays at " +
                   std::to_string(_crowdCapacity));
        return false;
    }
    // getAgentCount gives the number of slots, not of agents in use, which is why inactive ones
    // are skipped below. Their entry in moved stays -1.
    const int old = _crowd->getAgentCount();
    std::vector<int> moved(static_cast<std::size_t>(old), -1);
    for (int i = 0; i < old; ++i) {
        const dtCrowdAgent* from = _crowd->getAgent(i);
        if (!from->active) continue;
        // addAgent snaps the position again and resets the agent's state, so it serves only to
        // claim a slot and set the parameters; the copies that follow put the real state back,
        // npos included.
        const int at = crowd->addAgent(from->npos, &from->params);
        if (at < 0) return false;  // cannot happen: the new crowd is larger than the old one
        moved[static_cast<std::size_t>(i)] = at;
        dtCrowdAgent* to = crowd->getEditableAgent(at);
        to->state = from->state;
        to->partial = from->partial;
        // Both calls are needed: setCorridor copies the target and the polygons but not the
        // agent's position in the corridor, which only the reset brings over.
        to->corridor.reset(from->corridor.getFirstPoly(), from->corridor.getPos());
        if (from->corridor.getPathCount() > 0)
            to->corridor.setCorridor(from->corridor.getTarget(), from->corridor.getPath(),
                                     from->corridor.getPathCount());
        // Plain data (segments and polygons round the agent) without a copy operation of its own.
        std::memcpy(static_cast<void*>(&to->boundary), static_cast<const void*>(&from->boundary),
                    sizeof(dtLocalBoundary));
        to->topologyOptTime = from->topologyOptTime;
        // The neighbour entries still hold slot numbers of the old crowd here; the second pass
        // below translates them.
        std::memcpy(to->neis, from->neis, sizeof from->neis);
        to->nneis = from->nneis;
        to->desiredSpeed = from->desiredSpeed;
        dtVcopy(to->npos, from->npos);
        dtVcopy(to->disp, from->disp);
        dtVcopy(to->dvel, from->dvel);
        dtVcopy(to->nvel, from->nvel);
        dtVcopy(to->vel, from->vel);
        std::memcpy(to->cornerVerts, from->cornerVerts, sizeof from->cornerVerts);
        std::memcpy(to->cornerFlags, from->cornerFlags, sizeof from->cornerFlags);
        std::memcpy(to->cornerPolys, from->cornerPolys, sizeof from->cornerPolys);
        to->ncorners = from->ncorners;
        // A waiting agent holds a ticket for the old crowd's path queue, which goes away with that
        // crowd. Setting it back to waiting for the queue makes the new crowd submit the search
        // again, hence also the invalid queue ref below.
        to->targetState = from->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH
                              ? static_cast<unsigned char>(DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE)
                              : from->targetState;
        to->targetRef = from->targetRef;
        dtVcopy(to->targetPos, from->targetPos);
        to->targetPathqRef = DT_PATHQ_INVALID;
        to->targetReplan = from->targetReplan;
        to->targetReplanTime = from->targetReplanTime;
    }
    // A separate pass, because a neighbour may sit in a later slot: if slot 3 lists slot 10, the
    // new number of 10 is known only once every agent has been moved.
    for (int i = 0; i < old; ++i) {
        const int at = moved[static_cast<std::size_t>(i)];
        if (at < 0) continue;
        dtCrowdAgent* to = crowd->getEditableAgent(at);
        int kept = 0;
        for (int k = 0; k < to->nneis; ++k) {
            const int idx = to->neis[k].idx;
            if (idx < 0 || idx >= old || moved[static_cast<std::size_t>(idx)] < 0) continue;
            // Compacts in place. kept never runs ahead of k, so no entry is overwritten before it
            // has been read, and neighbours that were not moved drop out.
            to->neis[kept] = to->neis[k];
            to->neis[kept++].idx = moved[static_cast<std::size_t>(idx)];
        }
        to->nneis = kept;
    }
    // The callers' ids point at these records, not at crowd slots, so changing crowdIndex here is
    // all it takes for ids to stay valid.
    for (Agent& agent : _agents) {
        if (agent.alive && agent.crowdIndex >= 0)
            agent.crowdIndex = moved[static_cast<std::size_t>(agent.crowdIndex)];
    }
    // The old crowd is freed here, after the last read from it.
    _crowd = std::move(crowd);
    Log::Info("nav: crowd grown from " + std::to_string(_crowdCapacity) + " to " + std::to_string(capacity) +
              " agents");
    _crowdCapacity = capacity;
    return true;
}

// Safe to call with nothing loaded. Destination, stopped flag and parameters stay in the record,
// which is what lets Build resume each agent where it was.
void NavWorld::Unload() {
    for (Agent& agent : _agents) {
        if (!agent.alive) continue;
        // Update does not write positions back to the record, so the last one must be fetched
        // before the crowd goes; the next Build places the agent from it.
        if (agent.crowdIndex >= 0) agent.position = ToVec(_crowd->getAgent(agent.crowdIndex)->npos);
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
    _meshFromCache = false;
}

// ---- agents

void NavWorld::RemoveAgent(NavAgentId id) {
    Agent* agent = Find(id, "RemoveAgent");
    if (!agent) return;
    // _placedAgents counts only agents with a crowd slot and _liveAgents all of them, so removing
    // an unplaced agent lowers just the second.
    if (agent->crowdIndex >= 0) {
        _crowd->removeAgent(agent->crowdIndex);
        --_placedAgents;
    }
    *agent = Agent{};
    _slots.Release(id.index);
    --_liveAgents;
}

// Gives an agent without a slot its place in the crowd, from the position in its record. Without a
// crowd it returns false and reports nothing, since the agent merely waits for Build. On any
// failure crowdIndex stays -1 and the agent can be tried again later, as Teleport does.
bool NavWorld::Place(std::uint32_t index) {
    Agent& agent = _agents[index];
    if (!_crowd) return false;
    auto fail = [&](const std::string& reason) {
        agent.pathState = agent.hasDestination ? NavPathState::Unreachable : NavPathState::None;
        ReportPlacement(index, reason.c_str());
        return false;
    };
    const std::string full = "the crowd is full (" + std::to_string(_settings.crowdCapacity) + " agents)";
    // Checked first: a full crowd would otherwise be searched end to end for a free slot.
    if (_placedAgents >= _crowdCapacity && !GrowCrowd()) return fail(full);

    std::uint32_t ref = 0;
    glm::vec3 onMesh;
    if (!Snap(agent.position, ref, onMesh)) return fail("there is no walkable ground near it");
    const dtCrowdAgentParams params = CrowdParams(agent.params);
    const int crowdIndex = _crowd->addAgent(glm::value_ptr(onMesh), &params);
    if (crowdIndex < 0) return fail(full);
    // addAgent makes its own search for a polygon and still hands out a slot when it finds none,
    // marking the agent invalid. The slot must then be given back, or it would stay taken with no
    // record pointing at it.
    if (_crowd->getAgent(crowdIndex)->state != DT_CROWDAGENT_STATE_WALKING) {
        _crowd->removeAgent(crowdIndex);
        return fail("there is no walkable ground near it");
    }

    agent.crowdIndex = crowdIndex;
    agent.position = ToVec(_crowd->getAgent(crowdIndex)->npos);
    agent.placementReported = false;
    ++_placedAgents;
    // Both calls work through crowdIndex, so they come after it is set. For a stopped agent
    // PlanPath only records the target, and the crowd is asked when the agent is resumed.
    if (agent.stopped) Hold(agent);
    if (agent.hasDestination) PlanPath(index);
    return true;
}

// The agent must have a slot. Its record's position is not touched, so the caller sets it first,
// as Teleport does. The destination is kept, and a later Place plans a path to it again.
void NavWorld::TakeOffMesh(Agent& agent) {
    _crowd->removeAgent(agent.crowdIndex);
    agent.crowdIndex = -1;
    agent.targetRef = 0;
    agent.watchPath = false;
    agent.pathState = agent.hasDestination ? NavPathState::Unreachable : NavPathState::None;
    --_placedAgents;
}

void NavWorld::ReportUnreachable(std::uint32_t index, const char* reason) {
    Agent& agent = _agents[index];
    // WatchPath comes here on each update while a path is partial; without this test the same line
    // would be logged every frame. A destination more than kSameSpot away from the reported one is
    // reported anew.
    if (agent.unreachableReported &&
        DistanceSquared(agent.reportedTarget, agent.destination) < kSameSpot * kSameSpot)
        return;
    agent.unreachableReported = true;
    agent.reportedTarget = agent.destination;
    Log::Info(AgentName(index) + " cannot reach " + Text(agent.destination) + ": " + reason);
}

// Finds the nearest walkable point within snapHalfExtents: by default up to 2 m sideways and 4 m
// up or down. On failure ref is 0 and onMesh is left unset, so callers must test the result before
// using the point.
bool NavWorld::Snap(glm::vec3 point, std::uint32_t& ref, glm::vec3& onMesh) const {
    ref = 0;
    if (!_query || !_crowd) return false;
    dtPolyRef found = 0;
    float nearest[3];
    const dtStatus status =
        _query->findNearestPoly(glm::value_ptr(point), glm::value_ptr(_settings.snapHalfExtents),
                                _crowd->getFilter(0), &found, nearest);
    // An empty search box is not an error to Detour: the status is success and the ref 0, so both
    // need testing.
    if (dtStatusFailed(status) || found == 0) return false;
    ref = found;
    onMesh = ToVec(nearest);
    return true;
}

dtCrowdAgentParams NavWorld::CrowdParams(const NavAgentParams& p) const {
    dtCrowdAgentParams params{};
    params.radius = p.radius;
    params.height = p.height;
    params.maxAcceleration = p.maxAcceleration;
    params.maxSpeed = p.maxSpeed;
    // A range of 0 scales with the agent: the default radius of 0.25 m gives 3 m here and 7.5 m
    // for the path optimisation below.
    params.collisionQueryRange = p.collisionQueryRange > 0 ? p.collisionQueryRange : 12.0f * p.radius;
    params.pathOptimizationRange = p.pathOptimizationRange > 0 ? p.pathOptimizationRange : 30.0f * p.radius;
    params.separationWeight = p.separationWeight;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (_settings.separation) params.updateFlags |= DT_CROWD_SEPARATION;
    if (_settings.avoidance != NavAvoidance::Off) {
        params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        params.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(_settings.avoidance) - 1);
    }
    params.queryFilterType = 0;
    params.userData = nullptr;
    return params;
}

// Without a slot there is nothing to update; Place reads the record's parameters when the agent
// gets one.
void NavWorld::ApplyParams(const Agent& agent) {
    if (agent.crowdIndex < 0) return;
    const dtCrowdAgentParams params = CrowdParams(agent.params);
    _crowd->updateAgentParameters(agent.crowdIndex, &params);
}

// ---- destinations

void NavWorld::PlanPath(std::uint32_t index) {
    // The agent must have a crowd slot. Snapping happens once here, and the result is kept as
    // targetRef and target, which SetStopped and Teleport use to ask for the path again.
    Agent& agent = _agents[index];
    std::uint32_t ref = 0;
    glm::vec3 onMesh;
    if (!Snap(agent.destination, ref, onMesh)) {
        agent.targetRef = 0;
        agent.watchPath = false;
        agent.pathState = NavPathState::Unreachable;
        // The crowd may still be following the previous destination, so its target has to be
        // dropped or the agent would walk on. For a stopped agent Hold has done this already.
        if (!agent.stopped) {
            _crowd->resetMoveTarget(agent.crowdIndex);
            ZeroMotion(_crowd->getEditableAgent(agent.crowdIndex));
        }
        ReportUnreachable(index, "there is no walkable ground near it");
        return;
    }
    agent.targetRef = ref;
    agent.target = onMesh;
    agent.pathState = NavPathState::Pending;
    agent.watchPath = true;
    // A stopped agent asks for its path when it is resumed.
    if (!agent.stopped) _crowd->requestMoveTarget(agent.crowdIndex, ref, glm::value_ptr(onMesh));
}

void NavWorld::WatchPath(std::uint32_t index) {
    Agent& agent = _agents[index];
    const dtCrowdAgent* crowdAgent = _crowd->getAgent(agent.crowdIndex);
    switch (crowdAgent->targetState) {
        case DT_CROWDAGENT_TARGET_VALID:
            // The corridor ends on the target's polygon only if the path really gets there;
            // otherwise it ends at the nearest polygon the search could reach, or at as much of a
            // long path as the corridor holds.
            if (crowdAgent->corridor.getLastPoly() == agent.targetRef) {
                agent.pathState = NavPathState::Complete;
                agent.watchPath = false;
            } else {
                // Still watched: the crowd replans a partial path as its end comes near, and a long way
                // round may only be found then.
                agent.pathState = NavPathState::Partial;
                ReportUnreachable(index, "no path leads there");
            }
            break;
        case DT_CROWDAGENT_TARGET_FAILED:
        case DT_CROWDAGENT_TARGET_NONE:
            agent.pathState = NavPathState::Unreachable;
            agent.watchPath = false;
            ReportUnreachable(index, "path planning failed");
            break;
        // The search is still under way, so the state stays what it was: Pending for a new
        // request, Partial while a partial path is replanned.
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
    // A stopped agent has had its target and velocities cleared by Hold, so only the record needs
    // changing.
    if (agent->crowdIndex >= 0 && !agent->stopped) {
        _crowd->resetMoveTarget(agent->crowdIndex);
        ZeroMotion(_crowd->getEditableAgent(agent->crowdIndex));
    }
}

float NavWorld::RemainingDistance(NavAgentId id) const {
    const Agent* agent = Find(id, "RemainingDistance");
    if (!agent || !agent->hasDestination) return 0;
    // No path can be measured here, so the answer is the straight line to the destination itself,
    // not to a point on the mesh.
    if (agent->crowdIndex < 0 || agent->targetRef == 0)
        return glm::distance(Position(id), agent->destination);
    const dtCrowdAgent* crowdAgent = _crowd->getAgent(agent->crowdIndex);
    const glm::vec3 position = ToVec(crowdAgent->npos);
    if (crowdAgent->targetState != DT_CROWDAGENT_TARGET_VALID) return glm::distance(position, agent->target);

    const glm::vec3 end = ToVec(crowdAgent->corridor.getTarget());
    float distance = 0;
    glm::vec3 from = position;
    // The crowd keeps only the next few corners, so this sums the near part of the path exactly.
    // With corners 3 m and then 4 m on, and the corridor's end 5 m beyond the last, the result is
    // 12 m. The last part is a straight line, so the true way may be longer. On a partial path the
    // end is that of the corridor, not the destination.
    for (int i = 0; i < crowdAgent->ncorners; ++i) {
        const glm::vec3 corner = ToVec(&crowdAgent->cornerVerts[i * 3]);
        distance += glm::distance(from, corner);
        from = corner;
    }
    const bool reachesEnd =
        crowdAgent->ncorners > 0 && (crowdAgent->cornerFlags[crowdAgent->ncorners - 1] & DT_STRAIGHTPATH_END);
    if (!reachesEnd) distance += glm::distance(from, end);
    return distance;
}

// ---- stopping, speed, teleporting

void NavWorld::SetStopped(NavAgentId id, bool stopped) {
    Agent* agent = Find(id, "SetStopped");
    // Repeating the same value does nothing, so a caller may set it every frame without restarting
    // the path search.
    if (!agent || agent->stopped == stopped) return;
    agent->stopped = stopped;
    if (agent->crowdIndex < 0) return;
    if (stopped) {
        Hold(*agent);
    } else if (agent->hasDestination && agent->targetRef != 0) {
        // Hold dropped the crowd's target, so the path has to be requested again, and its state is
        // unknown until WatchPath sees the outcome. A destination that could not be snapped has
        // targetRef 0 and is not asked for.
        agent->pathState = NavPathState::Pending;
        agent->watchPath = true;
        _crowd->requestMoveTarget(agent->crowdIndex, agent->targetRef, glm::value_ptr(agent->target));
    }
}

// Needs a crowd slot. Clears target and motion, then records the polygon and point the agent
// stands on, which Update uses to put it back after a push. It must be called again whenever a
// stopped agent is moved on purpose.
void NavWorld::Hold(Agent& agent) {
    dtCrowdAgent* crowdAgent = _crowd->getEditableAgent(agent.crowdIndex);
    _crowd->resetMoveTarget(agent.crowdIndex);
    ZeroMotion(crowdAgent);
    agent.holdRef = crowdAgent->corridor.getFirstPoly();
    agent.holdPos = ToVec(crowdAgent->npos);
}

void NavWorld::Teleport(NavAgentId id, glm::vec3 position) {
    Agent* agent = Find(id, "Teleport");
    if (!agent) return;
    if (!Finite(position)) {
        Log::Error(AgentName(id.index) + ": teleport to " + Text(position) + " is not finite; ignored");
        return;
    }
    if (agent->crowdIndex < 0) {
        // Trying the same spot again would only repeat the failed search, so a caller that
        // teleports an unplaced agent every frame costs little.
        if (DistanceSquared(agent->position, position) < kSameSpot * kSameSpot) return;
        agent->position = position;
        Place(id.index);
        return;
    }

    dtCrowdAgent* crowdAgent = _crowd->getEditableAgent(agent->crowdIndex);
    const glm::vec3 current = ToVec(crowdAgent->npos);
    // The tolerance is kSameSpot sideways but a whole step in height: with the default maxClimb of
    // 0.4 m, a point 0.3 m straight above changes nothing, while one 0.5 m above is snapped anew.
    // Returning early keeps the path and the velocities.
    const float dx = position.x - current.x;
    const float dz = position.z - current.z;
    // Any point straight above or below within a step snaps back to where the agent stands.
    if (dx * dx + dz * dz < kSameSpot * kSameSpot &&
        std::fabs(position.y - current.y) <= std::fmax(_settings.maxClimb, kSameSpot))
        return;

    std::uint32_t ref = 0;
    glm::vec3 onMesh;
    if (!Snap(position, ref, onMesh)) {
        // Set before the slot is given up, because Position then answers from the record: the
        // agent is reported at the point asked for, not where it last stood.
        agent->position = position;
        TakeOffMesh(*agent);
        ReportPlacement(id.index, "there is no walkable ground near it");
        return;
    }
    // The same reset the crowd gives an agent it adds, without giving up the agent's crowd slot.
    crowdAgent->corridor.reset(ref, glm::value_ptr(onMesh));
    // The boundary, neighbours and corners were gathered round the old place and would steer the
    // agent wrongly from the new one until the crowd refreshed them.
    crowdAgent->boundary.reset();
    crowdAgent->partial = false;
    crowdAgent->topologyOptTime = 0;
    crowdAgent->targetReplanTime = 0;
    crowdAgent->nneis = 0;
    crowdAgent->ncorners = 0;
    ZeroMotion(crowdAgent);
    dtVcopy(crowdAgent->npos, glm::value_ptr(onMesh));
    crowdAgent->state = DT_CROWDAGENT_STATE_WALKING;
    agent->position = onMesh;

    // Hold moves the hold point along with the agent; with the old one, the next Update would pull
    // it back to where it was stopped.
    if (agent->stopped) {
        Hold(*agent);
    } else if (agent->hasDestination && agent->targetRef != 0) {
        agent->pathState = NavPathState::Pending;
        agent->watchPath = true;
        _crowd->requestMoveTarget(agent->crowdIndex, agent->targetRef, glm::value_ptr(agent->target));
    }
}

// The crowd slot is the truth while the agent has one, since the record's position is not
// refreshed by Update. An id that is not found gives the origin.
glm::vec3 NavWorld::Position(NavAgentId id) const {
    const Agent* agent = Find(id, "Position");
    if (!agent) return glm::vec3(0.0f);
    if (agent->crowdIndex < 0) return agent->position;
    return ToVec(_crowd->getAgent(agent->crowdIndex)->npos);
}

glm::vec3 NavWorld::Velocity(NavAgentId id) const {
    const Agent* agent = Find(id, "Velocity");
    if (!agent || agent->crowdIndex < 0 || agent->stopped) return glm::vec3(0.0f);
    return ToVec(_crowd->getAgent(agent->crowdIndex)->vel);
}

void NavWorld::ReadMotion(std::span<const NavAgentId> ids, std::span<NavMotion> out) const {
    // The shorter span decides, and entries of out beyond it are not written.
    const std::size_t count = std::min(ids.size(), out.size());
    for (std::size_t i = 0; i < count; ++i) {
        // The agents' records and their crowd slots lie all over two large arrays: asking for the ones a
        // few steps ahead (the record first, its crowd slot once the record is in) overlaps the waits.
        if (i + 2 * kPrefetchAhead < count && ids[i + 2 * kPrefetchAhead].index < _agents.size())
            Prefetch(&_agents[ids[i + 2 * kPrefetchAhead].index]);
        if (i + kPrefetchAhead < count && _crowd) {
            // Only the index is checked against the array here, not whether the id is stale: this
            // merely warms the cache, and Find below does the real check.
            const NavAgentId ahead = ids[i + kPrefetchAhead];
            if (ahead.index < _agents.size() && _agents[ahead.index].crowdIndex >= 0) {
                const dtCrowdAgent* crowdAgent = _crowd->getAgent(_agents[ahead.index].crowdIndex);
                Prefetch(crowdAgent->npos);
                Prefetch(crowdAgent->vel);
            }
        }
        const Agent* agent = Find(ids[i], "ReadMotion");
        NavMotion& motion = out[i];
        if (!agent) {
            // Written even for an id that is not found, so the entry does not keep values from an
            // earlier call.
            motion = NavMotion{};
        } else if (agent->crowdIndex < 0) {
            motion.position = agent->position;
            motion.velocity = glm::vec3(0.0f);
        } else {
            const dtCrowdAgent* crowdAgent = _crowd->getAgent(agent->crowdIndex);
            motion.position = ToVec(crowdAgent->npos);
            motion.velocity = agent->stopped ? glm::vec3(0.0f) : ToVec(crowdAgent->vel);
        }
    }
}

// ---- stepping

void NavWorld::Update(float dt) {
    if (!std::isfinite(dt) || dt < 0) {
        Log::Error("nav: Update: time step " + std::to_string(dt) + " is not a time step; ignored");
        return;
    }
    if (!_crowd || dt == 0) return;
    const auto started = std::chrono::steady_clock::now();
    _crowd->update(dt, nullptr);
    // Adds up the time of the crowd's own update alone; the loop over the agents below is not
    // counted.
    _crowdUpdateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    for (std::uint32_t i = 0; i < _agents.size(); ++i) {
        Agent& agent = _agents[i];
        if (!agent.alive || agent.crowdIndex < 0) continue;
        if (agent.stopped) {
            // Collision resolution pushes every agent, stopped or not; a stopped one is put back.
            dtCrowdAgent* crowdAgent = _crowd->getEditableAgent(agent.crowdIndex);
            // Any shift at all counts, so small pushes cannot add up to a slow drift.
            if (DistanceSquared(ToVec(crowdAgent->npos), agent.holdPos) > 0) {
                // The corridor goes back together with the position; otherwise the crowd would go
                // on from the pushed place in its next update.
                crowdAgent->corridor.reset(agent.holdRef, glm::value_ptr(agent.holdPos));
                dtVcopy(crowdAgent->npos, glm::value_ptr(agent.holdPos));
            }
            ZeroMotion(crowdAgent);
        } else if (agent.watchPath) {
            WatchPath(i);
        }
    }
}

}  // namespace ff
