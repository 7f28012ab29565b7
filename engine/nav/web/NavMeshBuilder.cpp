// The browser's mesh build: the page's navigation module runs the same Recast steps as the desktop's
// engine/nav/NavMeshBuilder.cpp (tools/web/page/nav-bridge.mjs, buildMesh) on the same boxes and
// settings; the game holds the result by a handle (PageMesh.h). The checks and error lines before the
// build are the desktop's.
#include "engine/nav/NavMeshBuilder.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/web/PageMesh.h"

extern "C" {
int ff_nav_available();
// Gives a mesh handle, or 0 on failure with the reason written to `error`. The counts are numbers
// of boxes, not of floats.
int ff_nav_mesh_build(const float* surfaces, int surfaceCount, const float* obstacles, int obstacleCount,
                      const float* settings, char* error, int errorSize, int* polygons);
void ff_nav_mesh_free(int mesh);
}

namespace ff {
namespace {

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Boxes that are not finite or have negative half extents are left out, each with one error line.
std::vector<float> PackBoxes(std::span<const NavBox> boxes, const char* kind) {
    // Seven floats per box, in the order of the insert below. Left-out boxes take no room, so
    // callers count boxes from the packed size: three boxes with one left out give 14 floats, a
    // count of 2.
    std::vector<float> packed;
    packed.reserve(boxes.size() * 7);
    for (const NavBox& box : boxes) {
        // A half extent of exactly 0 is accepted, so a flat box stays in.
        const bool usable = Finite(box.center) && Finite(box.halfExtents) && std::isfinite(box.yawRadians) &&
                            box.halfExtents.x >= 0 && box.halfExtents.y >= 0 && box.halfExtents.z >= 0;
        if (!usable) {
            char text[160];
            std::snprintf(text, sizeof text, "center (%g, %g, %g), half extents (%g, %g, %g), yaw %g", box.center.x,
                          box.center.y, box.center.z, box.halfExtents.x, box.halfExtents.y, box.halfExtents.z,
                          box.yawRadians);
            Log::Error(std::string("nav: ") + kind + " box left out (not finite or negative size): " + text);
            continue;
        }
        packed.insert(packed.end(), {box.center.x, box.center.y, box.center.z, box.halfExtents.x, box.halfExtents.y,
                                     box.halfExtents.z, box.yawRadians});
    }
    return packed;
}

// Leaves the result's mesh unset, which is how the caller tells a failed build.
NavMeshBuildResult Fail(std::string error) {
    NavMeshBuildResult result;
    result.error = std::move(error);
    return result;
}

}  // namespace

namespace web {

// The page reads these values by position, so the order here is a contract with it. The same array
// serves the mesh build and the creation of the crowd, and counts, the enum and the flag travel as
// floats.
PackedNavSettings Pack(const NavSettings& s) {
    return {{s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.maxClimb, s.maxSlopeDegrees,
             static_cast<float>(s.minRegionCells), static_cast<float>(s.mergeRegionCells),
             static_cast<float>(s.crowdCapacity), s.maxAgentRadius, static_cast<float>(static_cast<int>(s.avoidance)),
             s.separation ? 1.0f : 0.0f}};
}

}  // namespace web

void NavMeshDeleter::operator()(dtNavMesh* mesh) const {
    // The null check is needed because a shared pointer made from a failed build's null mesh may
    // still call its deleter, and `mesh->id` would then be read through null. The page's mesh is
    // freed first, while the handle holding its id still exists.
    if (mesh) ff_nav_mesh_free(mesh->id);
    delete mesh;
}

NavMeshBuildResult BuildNavMesh(std::span<const NavBox> surfaceInput, std::span<const NavBox> obstacleInput,
                                const NavSettings& settings) {
    if (std::string problem = CheckNavSettings(settings); !problem.empty()) return Fail(problem);
    const std::vector<float> surfaces = PackBoxes(surfaceInput, "surface");
    const std::vector<float> obstacles = PackBoxes(obstacleInput, "obstacle");
    // Tested after packing, so input whose surfaces were all left out fails here as well. Having
    // no obstacles is fine.
    if (surfaces.empty()) return Fail("no walkable surfaces");
    if (!ff_nav_available()) return Fail("the page's navigation module did not load");
    const web::PackedNavSettings packed = web::Pack(settings);
    // Starts zeroed, so it reads as an empty string if the page fails without writing a reason.
    char error[256] = {0};
    int polygons = 0;
    const int id = ff_nav_mesh_build(surfaces.data(), static_cast<int>(surfaces.size() / 7), obstacles.data(),
                                     static_cast<int>(obstacles.size() / 7), packed.values, error,
                                     static_cast<int>(sizeof error), &polygons);
    if (id == 0) return Fail(error);
    NavMeshBuildResult result;
    // From here the result owns the page's mesh: dropping the pointer runs NavMeshDeleter, which
    // frees it in the page.
    result.mesh = NavMeshPtr(new dtNavMesh(id));
    result.polygonCount = polygons;
    return result;
}

}  // namespace ff
