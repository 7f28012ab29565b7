// Plain inputs and handles of the navigation world: the boxes a mesh is built from, build and crowd
// settings, an agent's parameters and the stable id a caller keeps for it.
#pragma once

#define GLM_FORCE_SILENT_WARNINGS
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/Id.h"

namespace ff {

// A box in world space, turned about +Y by yawRadians (right-handed, as glm::angleAxis turns it).
// As a surface its top face is walkable ground; as an obstacle the whole box is solid.
struct NavBox {
    glm::vec3 center{0.0f};       // [Units: m]
    glm::vec3 halfExtents{0.5f};  // [Limit: >= 0 on each axis] [Units: m]
    float yawRadians = 0;         // [Units: radians]
};

// Local collision avoidance between agents. Separation (agents keep apart) is a separate switch and much
// cheaper; velocity-sampling avoidance costs 50 % (Low) to 120 % (High) more crowd time per agent.
enum class NavAvoidance { Off, Low, Medium, High };

// A scene's navigation settings are this struct (scene.settings.Get<NavSettings>()); the scene file sets
// crowdCapacity, cellSize (navCellSize) and agentRadius (navAgentRadius). Each field gives its limits and
// units as Detour's own parameters do; CheckNavSettings (NavMeshBuilder.h) refuses a world whose settings
// break a limit, with one line naming it.
struct NavSettings {
    // Voxel size of the build: 0.2 m builds a 12 m x 62 m field in a few milliseconds.
    // [Limit: > 0] [Units: m]
    float cellSize = 0.2f;
    // [Limit: > 0] [Units: m]
    float cellHeight = 0.1f;
    // The walkable clearance, step height and slope the mesh is built for.
    float agentHeight = 1.8f;  // [Limit: > 0] [Units: m]
    // Walls and obstacles are kept this far from the mesh edge. [Limit: >= 0] [Units: m]
    float agentRadius = 0.25f;
    float maxClimb = 0.4f;          // [Limit: >= 0] [Units: m]
    float maxSlopeDegrees = 45.0f;  // [Limits: 0 <= value < 90] [Units: degrees]
    // Polygons smaller than this (in cells) vanish; neighbours smaller than the merge size are merged.
    // [Limit: >= 0] [Units: cells, of cellSize x cellSize]
    int minRegionCells = 8 * 8;
    int mergeRegionCells = 20 * 20;

    // The most agents the crowd holds; more are kept but do not move. The crowd starts with room for
    // crowdInitialCapacity and grows (keeping every agent as it is) whenever one more would not fit, so a
    // battle pays for the slots it uses, not for the largest battle the scene allows: it doubles while its
    // room is below crowdDoublesUpTo, and grows by a quarter after that, where a doubling would hold up to
    // twice the slots a large battle walks (every slot costs about a kilobyte).
    // [Limits: 1 <= value <= 65535] [Units: agents] (crowdInitialCapacity, crowdDoublesUpTo [Limit: >= 1])
    int crowdCapacity = 4096;
    int crowdInitialCapacity = 128;
    int crowdDoublesUpTo = 1024;
    // The most polygons an agent's corridor (the path it walks) holds; each costs 4 bytes in every crowd
    // slot. The longest corridor any agent held in the shipped levels, played by the bot and six other
    // player models, and in the benchmark battles, is 20 polygons: 64 leaves three times that. A longer
    // path is walked in pieces (the crowd plans on as the end of what it holds comes near), its state
    // Partial meanwhile. [Limits: kMinCorridorPolygons <= value <= kMaxCorridorPolygons] [Units: polygons]
    int corridorPolygons = 64;
    // The largest agent radius the crowd plans for (its neighbour grid is sized from it).
    // [Limit: > 0] [Units: m]
    float maxAgentRadius = 0.6f;
    // The game runs 1000-2000 agents: separation alone keeps a frame's crowd update around 6 ms.
    NavAvoidance avoidance = NavAvoidance::Off;
    bool separation = true;

    // Where an agent or a destination may be snapped to the mesh from (half sizes of the search box).
    // [Limit: > 0 on each axis] [Units: m]
    glm::vec3 snapHalfExtents{2.0f, 4.0f, 2.0f};
};

// What a scene file may set (crowdCapacity, navCellSize, navAgentRadius), and the corridor's bounds;
// outside these a scene could never play (no navigation mesh, a crowd that cannot be allocated).
struct NavSettingLimits {
    static constexpr int kMinCrowdCapacity = 1;
    static constexpr int kMaxCrowdCapacity = 8192;
    static constexpr float kMinCellSize = 0.05f;  // metres
    static constexpr float kMaxCellSize = 5.0f;
    static constexpr float kMaxAgentRadius = 5.0f;
    // Detour's floor (DT_CROWD_MIN_PATH_RESULT: a move request's quick search writes up to 32 polygons);
    // the ceiling keeps a slot under 18 KB.
    static constexpr int kMinCorridorPolygons = 33;
    static constexpr int kMaxCorridorPolygons = 4096;
};

// An agent's parameters as the crowd reads them.
struct NavAgentParams {
    float radius = 0.25f;   // [Limit: > 0] [Units: m]
    float height = 1.8f;    // [Limit: > 0] [Units: m]
    float maxSpeed = 3.5f;  // [Limit: >= 0] [Units: m/s]
    // High, so that agents are at speed within a few frames and stop turning wide.
    // [Limit: >= 0] [Units: m/s^2]
    float maxAcceleration = 28.0f;
    // How strongly an agent steers away from its neighbours. [Limit: >= 0] [Units: none, a weight]
    float separationWeight = 2.0f;
    // How far other agents and walls are looked at for steering; 0 means 12 x radius.
    // [Limit: >= 0] [Units: m]
    float collisionQueryRange = 0;
    // How far ahead the path is straightened by line of sight; 0 means 30 x radius. [Limit: >= 0] [Units: m]
    float pathOptimizationRange = 0;
};

// A stable handle: stays the same across mesh rebuilds and crowd reshuffles, and goes stale (never reused
// for another agent) once the agent is removed. A default-constructed id is never valid.
using NavAgentId = Id<struct NavAgentTag>;

enum class NavPathState : std::uint8_t {
    None,        // no destination
    Pending,     // a path is being planned, or the agent is stopped before its path was planned
    Complete,    // the path ends at the destination
    Partial,     // the destination cannot be reached; the agent walks to the nearest point it can reach
    Unreachable  // no mesh near the destination, or the agent is not on the mesh: it stays put
};

}  // namespace ff
