// The navigation world's table of agents: ids (their generations are the engine's shared slot table's),
// lookups, the log lines of misuse, parameters, destinations and speeds. The crowd's side is NavWorld.cpp.
#include <cmath>
#include <string>

#include "engine/core/Growth.h"
#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/NavWorldDetail.h"

namespace ff {

using nav_detail::AgentName;
using nav_detail::DistanceSquared;
using nav_detail::Finite;
using nav_detail::kSameSpot;
using nav_detail::Text;

namespace {

// Returns a copy with each unusable number replaced by its default, and appends the replaced names
// to problems. A radius of 0 with a maxSpeed of NaN leaves "radius, maxSpeed" there; an empty
// string means every number was usable.
NavAgentParams Sanitized(const NavAgentParams& in, std::string& problems) {
    const NavAgentParams defaults;
    NavAgentParams out = in;
    auto check = [&](float& field, float fallback, bool positiveOnly, const char* name) {
        // Radius and height must be above 0, the others may be 0. NaN and infinity fail under
        // either rule.
        const bool ok = std::isfinite(field) && (positiveOnly ? field > 0 : field >= 0);
        if (ok) return;
        problems += problems.empty() ? name : std::string(", ") + name;
        field = fallback;
    };
    check(out.radius, defaults.radius, true, "radius");
    check(out.height, defaults.height, true, "height");
    check(out.maxSpeed, defaults.maxSpeed, false, "maxSpeed");
    check(out.maxAcceleration, defaults.maxAcceleration, false, "maxAcceleration");
    check(out.separationWeight, defaults.separationWeight, false, "separationWeight");
    check(out.collisionQueryRange, defaults.collisionQueryRange, false, "collisionQueryRange");
    check(out.pathOptimizationRange, defaults.pathOptimizationRange, false, "pathOptimizationRange");
    return out;
}

}  // namespace

NavAgentId NavWorld::AddAgent(glm::vec3 position, const NavAgentParams& params) {
    if (!Finite(position)) {
        Log::Error("nav: AddAgent: position " + Text(position) + " is not finite; no agent added");
        return {};
    }
    std::string problems;
    const NavAgentParams usable = Sanitized(params, problems);

    const std::uint32_t index = _slots.Acquire();
    // An index below the size is a reused slot whose entry exists already. A new index has to be
    // exactly one past the end, so that appending a single entry makes it valid.
    if (index == _agents.size()) {
        ReserveOneMore(_agents);
        _agents.emplace_back();
    }
    Agent& agent = _agents[index];
    // A reused entry may still hold the flags and destination of the agent before, so it is reset
    // before anything is filled in.
    agent = Agent{};
    agent.alive = true;
    agent.params = usable;
    agent.position = position;
    ++_liveAgents;
    if (!problems.empty())
        Log::Error(AgentName(index) + ": unusable " + problems + " replaced by the default");

    Place(index);
    return NavAgentId{index, _slots.Generation(index)};
}

bool NavWorld::Contains(NavAgentId id) const {
    return _slots.Names(id) && _agents[id.index].alive;
}

bool NavWorld::IsOnMesh(NavAgentId id) const {
    const Agent* agent = Find(id, "IsOnMesh");
    return agent && agent->crowdIndex >= 0;
}

NavWorld::Agent* NavWorld::Find(NavAgentId id, const char* operation) {
    return const_cast<Agent*>(static_cast<const NavWorld*>(this)->Find(id, operation));
}

// The operation's name goes only into the error line. The pointer must not be kept across
// AddAgent, which can grow _agents and move its entries.
const NavWorld::Agent* NavWorld::Find(NavAgentId id, const char* operation) const {
    if (id.IsNull()) return nullptr;
    if (Contains(id)) return &_agents[id.index];
    Log::Error(std::string("nav: ") + operation + ": no agent " + std::to_string(id.index) + " (generation " +
               std::to_string(id.generation) + "); it was removed or never added");
    return nullptr;
}

void NavWorld::ReportPlacement(std::uint32_t index, const char* reason) {
    Agent& agent = _agents[index];
    if (agent.placementReported) return;
    agent.placementReported = true;
    Log::Error(AgentName(index) + " stays put at " + Text(agent.position) + ": " + reason);
}

// onMesh has no value of its own until Snap succeeds, so it is read only then.
std::optional<glm::vec3> NavWorld::NearestPoint(glm::vec3 point) const {
    if (!Finite(point)) return std::nullopt;
    std::uint32_t ref = 0;
    glm::vec3 onMesh;
    if (!Snap(point, ref, onMesh)) return std::nullopt;
    return onMesh;
}

void NavWorld::SetDestination(NavAgentId id, glm::vec3 target) {
    Agent* agent = Find(id, "SetDestination");
    if (!agent) return;
    if (!Finite(target)) {
        Log::Error(AgentName(id.index) + ": destination " + Text(target) + " is not finite; ignored");
        return;
    }
    // Compared with the target last accepted, not the one last passed in, so small moves add up: a
    // target creeping 4 mm per call is skipped at 4 and 8 mm and planned anew at 12 mm.
    if (agent->hasDestination && DistanceSquared(agent->destination, target) < kSameSpot * kSameSpot) return;
    agent->hasDestination = true;
    agent->destination = target;
    // An agent off the mesh has no place in the crowd to plan a path from. Its destination is kept
    // all the same, and its state reads Unreachable.
    if (agent->crowdIndex >= 0)
        PlanPath(id.index);
    else
        agent->pathState = NavPathState::Unreachable;
}

bool NavWorld::HasDestination(NavAgentId id) const {
    const Agent* agent = Find(id, "HasDestination");
    return agent && agent->hasDestination;
}

NavPathState NavWorld::PathState(NavAgentId id) const {
    const Agent* agent = Find(id, "PathState");
    return agent ? agent->pathState : NavPathState::None;
}

bool NavWorld::IsStopped(NavAgentId id) const {
    const Agent* agent = Find(id, "IsStopped");
    return agent && agent->stopped;
}

void NavWorld::SetSpeed(NavAgentId id, float maxSpeed) {
    Agent* agent = Find(id, "SetSpeed");
    if (!agent) return;
    if (!std::isfinite(maxSpeed) || maxSpeed < 0) {
        Log::Error(AgentName(id.index) + ": speed " + std::to_string(maxSpeed) + " is not a speed; ignored");
        return;
    }
    // Setting the same speed again ends here, without passing the parameters on.
    if (agent->params.maxSpeed == maxSpeed) return;
    agent->params.maxSpeed = maxSpeed;
    ApplyParams(*agent);
}

// An agent that is not there reads 0, just like one whose speed was set to 0; Contains tells the
// two apart.
float NavWorld::Speed(NavAgentId id) const {
    const Agent* agent = Find(id, "Speed");
    return agent ? agent->params.maxSpeed : 0.0f;
}

}  // namespace ff
