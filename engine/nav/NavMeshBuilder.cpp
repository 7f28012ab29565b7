/*
 * Builds a single-tile Detour navigation mesh from yawed boxes by way of Recast. BuildNavMesh
 * checks the settings, drops unusable boxes, fits a grid around the rest and rasterises them, then
 * clears what nobody should walk on, shrinks the ground by the agent's radius and turns it into
 * polygons that Detour packs. The steps feed one another and their order matters. The first step
 * that fails ends the build with an error text, and the owning pointers release what was made so
 * far.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "engine/core/Log.h"

namespace ff {

// The mesh comes from Detour's own allocator, so it has to go back through Detour and not through
// delete.
void NavMeshDeleter::operator()(dtNavMesh* mesh) const {
    dtFreeNavMesh(mesh);
}

namespace {

// Beyond this a single tile gets slow to build and heavy to hold; a coarser cell size is the fix.
constexpr long long kMaxGridCells = 4096LL * 4096LL;

// Recast reports its failures through the context; the first error names the step that failed.
class BuildContext : public rcContext {
public:
    // Logging stays on because doLog needs it; the timers are switched off.
    BuildContext() : rcContext(true) { enableTimer(false); }
    const std::string& FirstError() const { return _firstError; }

protected:
    // Later errors are often consequences of the first, so only that one is kept. Warnings and
    // progress messages are ignored.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && _firstError.empty())
            _firstError.assign(msg, static_cast<size_t>(len));
    }

private:
    std::string _firstError;
};

// This and the next four deleters pair each Recast object with its own free function, so that
// every early return in BuildNavMesh releases what it holds.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A zero half extent is accepted, so a flat plate can be a surface. One NaN or infinity would
// spoil the bounds of the whole grid, not just its own box.
bool UsableBox(const NavBox& box) {
    return Finite(box.center) && Finite(box.halfExtents) && std::isfinite(box.yawRadians) &&
           box.halfExtents.x >= 0 && box.halfExtents.y >= 0 && box.halfExtents.z >= 0;
}

// Corner i has +x when bit 0 is set, +y for bit 1, +z for bit 2.
std::array<glm::vec3, 8> Corners(const NavBox& box) {
    // The yaw turns local +z towards +x, which matches the atan2(x, z) that
    // NavBoxComponent::WorldBox uses. With half extents (2, 1, 1) and a yaw of 90 degrees, corner
    // 1 goes from (2, -1, -1) to (-1, -1, -2).
    const float c = std::cos(box.yawRadians);
    const float s = std::sin(box.yawRadians);
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local((i & 1) ? box.halfExtents.x : -box.halfExtents.x,
                              (i & 2) ? box.halfExtents.y : -box.halfExtents.y,
                              (i & 4) ? box.halfExtents.z : -box.halfExtents.z);
        corners[i] = box.center + glm::vec3(c * local.x + s * local.z, local.y, -s * local.x + c * local.z);
    }
    return corners;
}

// Two triangles per face; the top face (+y) comes first so that its two triangles can be told apart.
constexpr std::array<int, 36> kBoxTriangles = {
    2, 3, 7, 2, 7, 6,  // +y
    0, 1, 5, 0, 5, 4,  // -y
    1, 3, 7, 1, 7, 5,  // +x
    0, 2, 6, 0, 6, 4,  // -x
    4, 5, 7, 4, 7, 6,  // +z
    0, 1, 3, 0, 3, 2,  // -z
};

bool RasterizeBox(rcContext& ctx, const NavBox& box, bool walkableTop, int flagMergeThreshold,
                  rcHeightfield& heightfield) {
    const auto corners = Corners(box);
    std::array<float, 24> verts;
    for (int i = 0; i < 8; ++i) {
        verts[i * 3 + 0] = corners[i].x;
        verts[i * 3 + 1] = corners[i].y;
        verts[i * 3 + 2] = corners[i].z;
    }
    // Areas are set by hand instead of from the triangles' normals, so the winding in
    // kBoxTriangles doesn't matter. Entries 0 and 1 are the top face, which is why that face must
    // stay first in the table.
    std::array<unsigned char, 12> areas;
    areas.fill(RC_NULL_AREA);
    if (walkableTop) areas[0] = areas[1] = RC_WALKABLE_AREA;
    return rcRasterizeTriangles(&ctx, verts.data(), 8, kBoxTriangles.data(), areas.data(), 12, heightfield,
                                flagMergeThreshold);
}

// Sets every span whose floor lies between hmin and hmax inside the box's footprint to `area`.
void MarkFootprint(rcContext& ctx, const NavBox& box, float hmin, float hmax, rcCompactHeightfield& chf) {
    const auto corners = Corners(box);
    // The bottom corners 0, 1, 5, 4 go round the footprint.
    const std::array<int, 4> ring = {0, 1, 5, 4};
    // In plain index order 4 would come before 5 and the outline would cross itself. Only x and z
    // shape the footprint; the height range comes from hmin and hmax.
    std::array<float, 12> verts;
    for (int i = 0; i < 4; ++i) {
        verts[i * 3 + 0] = corners[ring[i]].x;
        verts[i * 3 + 1] = corners[ring[i]].y;
        verts[i * 3 + 2] = corners[ring[i]].z;
    }
    rcMarkConvexPolyArea(&ctx, verts.data(), 4, hmin, hmax, RC_NULL_AREA, chf);
}

// Boxes turn about the vertical axis only, so the half height is the same at any yaw.
float Top(const NavBox& box) {
    return box.center.y + box.halfExtents.y;
}
float Bottom(const NavBox& box) {
    return box.center.y - box.halfExtents.y;
}

std::string Describe(const NavBox& box) {
    char text[160];
    std::snprintf(text, sizeof text, "center (%g, %g, %g), half extents (%g, %g, %g), yaw %g", box.center.x,
                  box.center.y, box.center.z, box.halfExtents.x, box.halfExtents.y, box.halfExtents.z,
                  box.yawRadians);
    return text;
}

// One bad box costs a log line and not the whole mesh. The others keep their order.
std::vector<NavBox> UsableBoxes(std::span<const NavBox> boxes, const char* kind) {
    std::vector<NavBox> usable;
    usable.reserve(boxes.size());
    for (const NavBox& box : boxes) {
        if (UsableBox(box))
            usable.push_back(box);
        else
            Log::Error(std::string("nav: ") + kind +
                       " box left out (not finite or negative size): " + Describe(box));
    }
    return usable;
}

NavMeshBuildResult Fail(std::string error) {
    NavMeshBuildResult result;
    result.error = std::move(error);
    return result;
}

// Gives, for example, "eroding failed", followed by Recast's first error if it reported one.
std::string StepFailed(const char* step, const BuildContext& ctx) {
    std::string line = std::string(step) + " failed";
    if (!ctx.FirstError().empty()) line += ": " + ctx.FirstError();
    return line;
}

}  // namespace

NavMeshBuildResult BuildNavMesh(std::span<const NavBox> surfaceInput, std::span<const NavBox> obstacleInput,
                                const NavSettings& settings) {
    // Comes first because the code below divides by the cell sizes.
    if (std::string problem = CheckNavSettings(settings); !problem.empty()) return Fail(problem);
    const std::vector<NavBox> surfaces = UsableBoxes(surfaceInput, "surface");
    const std::vector<NavBox> obstacles = UsableBoxes(obstacleInput, "obstacle");
    if (surfaces.empty()) return Fail("no walkable surfaces");

    const float cs = settings.cellSize;
    const float ch = settings.cellHeight;

    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = settings.maxSlopeDegrees;
    // Rounding goes to the cautious side: height and radius up, climb down. With cells of 0.25, a
    // height of 1.1 is 4.4 cells and becomes 5, while a climb of 0.6 is 2.4 cells and becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.maxClimb / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cs));
    // The limit is 12 world units expressed in cells, so cells of 0.25 give 48.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = settings.minRegionCells;
    cfg.mergeRegionArea = settings.mergeRegionCells;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cs * 6.0f;
    cfg.detailSampleMaxError = ch;

    // The grid covers the surfaces' footprints; obstacles outside them are clipped by the rasteriser.
    glm::vec3 lo(std::numeric_limits<float>::max());
    // lowest() and not min(), which for a float is the smallest positive value: boxes lying wholly
    // at negative coordinates would then never set hi.
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    // The surface with the largest footprint counts as the main ground, whose height is matched
    // below. On a tie the earlier one stays.
    const NavBox* largest = &surfaces.front();
    for (const NavBox& box : surfaces) {
        for (const glm::vec3& c : Corners(box)) {
            lo = glm::min(lo, c);
            hi = glm::max(hi, c);
        }
        if (box.halfExtents.x * box.halfExtents.z > largest->halfExtents.x * largest->halfExtents.z)
            largest = &box;
    }
    // Obstacles stretch the grid in height only, so that tall or deep ones fit without adding
    // cells sideways.
    for (const NavBox& box : obstacles) {
        lo.y = std::min(lo.y, Bottom(box));
        hi.y = std::max(hi.y, Top(box));
    }
    // Leaves headroom for an agent standing on the highest box.
    hi.y += settings.agentHeight + ch;

    // Span floors are rounded up to whole cells above the grid's floor. Putting the floor a hair under a
    // whole number of cells below the main ground's top makes that rounding land on the ground itself, so
    // agents report the ground's height rather than up to a cell above it.
    const float groundTop = Top(*largest);
    // With cells of 0.25, a top at 1.0 and a lowest point at 0.1, 3.6 rounds up to 4 and becomes
    // 6, so the floor goes to -0.4975. The top is then 5.99 cells up, rounds to 6 and lands at
    // 1.0025. The two extra cells keep the floor below every box.
    const float cellsBelow = std::ceil((groundTop - lo.y) / ch) + 2.0f;
    lo.y = groundTop - cellsBelow * ch + 0.01f * ch;

    rcVcopy(cfg.bmin, &lo.x);
    rcVcopy(cfg.bmax, &hi.x);
    // Recast's grid height is the extent along z, not the vertical one. The bounds must be final
    // by now, because the grid is sized from them.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Widened before multiplying, since 70000 x 70000 would overflow an int. With cells of 0.25
    // the limit is reached at 1024 x 1024 units.
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxGridCells)
        return Fail("the surfaces span " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                    " cells, more than one tile holds; use a larger cell size");
    // A span stores its heights in a few bits, and anything above this maximum would be cut down
    // to it.
    if ((hi.y - lo.y) / ch >= static_cast<float>(RC_SPAN_MAX_HEIGHT))
        return Fail("the boxes span more height than the cell height allows");

    BuildContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cs, ch))
        return Fail(StepFailed("creating the heightfield", ctx));

    for (const NavBox& box : surfaces) {
        if (!RasterizeBox(ctx, box, true, cfg.walkableClimb, *solid))
            return Fail(StepFailed("rasterising a surface", ctx));
    }
    // Where an obstacle's top is within walkableClimb of a walkable one, the merged span stays
    // walkable. MarkFootprint takes that back further down.
    for (const NavBox& box : obstacles) {
        if (!RasterizeBox(ctx, box, false, cfg.walkableClimb, *solid))
            return Fail(StepFailed("rasterising an obstacle", ctx));
    }

    // These filters work on the solid spans and must run before compacting, which carries over
    // only the space above walkable ones. The first makes low steps walkable, obstacle tops
    // included; the other two then remove ledges and places too low to stand in.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Fail(StepFailed("compacting the heightfield", ctx));
    // The solid grid can be large and isn't needed again, so its memory goes back before the later
    // steps take theirs.
    solid.reset();

    // A box rasterised face by face is hollow: ground enclosed by it (and by a tall surface standing on
    // other ground) would be a walkable island where agents get stuck. Surfaces keep only their top;
    // obstacles lose their inside and their top.
    for (const NavBox& box : surfaces) {
        // Stopping two cells short spares the surface's own top. With cells of 0.25, a box from 0
        // to 1 is cleared from -0.25 to 0.5; one from 0.8 to 1 has no room for an inside, fails
        // the test below and is left alone.
        const float hmax = Top(box) - 2.0f * ch;
        if (hmax > Bottom(box) - ch) MarkFootprint(ctx, box, Bottom(box) - ch, hmax, *chf);
    }
    // The extra cell above catches a top whose floor was rounded up.
    for (const NavBox& box : obstacles) MarkFootprint(ctx, box, Bottom(box) - ch, Top(box) + ch, *chf);

    // Runs after the marking, so the radius is kept clear of obstacles as well as of outer edges.
    // The regions need the distance field, and that has to measure the eroded ground.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return Fail(StepFailed("eroding", ctx));
    if (!rcBuildDistanceField(&ctx, *chf)) return Fail(StepFailed("building the distance field", ctx));
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail(StepFailed("building regions", ctx));

    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return Fail(StepFailed("tracing contours", ctx));

    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> polys(rcAllocPolyMesh());
    // The vertex limit is Detour's own, because the polygons are handed to Detour unchanged.
    if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys))
        return Fail(StepFailed("building polygons", ctx));
    // Recast counts a mesh without polygons as a success, so this case needs its own check.
    if (polys->npolys == 0) return Fail("the mesh is empty: no walkable ground is left after erosion");
    // Vertex indices are 16 bits wide and 0xffff is reserved as the null index.
    if (polys->nverts >= 0xffff) return Fail("the mesh has too many vertices for one tile");

    // Samples heights from the compact heightfield, which therefore has to live until here.
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail(rcAllocPolyMeshDetail());
    if (!detail ||
        !rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
        return Fail(StepFailed("building the detail mesh", ctx));

    // Recast leaves the flags at 0, which Detour's filters treat as "never walk here".
    for (int i = 0; i < polys->npolys; ++i) {
        if (polys->areas[i] == RC_WALKABLE_AREA) polys->flags[i] = kNavPolyWalkable;
    }

    // The pointers below are borrowed from polys and detail. Both must stay alive until
    // dtCreateNavMeshData has copied them into its own buffer.
    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour wants these three in world units, unlike the cell counts in cfg.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.maxClimb;
    // The vertices are stored as cells counted from the polygon mesh's own bounds, so those bounds
    // go along with them.
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return Fail("packing the mesh data failed");

    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh) {
        dtFree(data);
        return Fail("out of memory for the mesh");
    }
    // With DT_TILE_FREE_DATA the mesh takes over the buffer once init succeeds and frees it when
    // it is destroyed. Until then the buffer belongs to this function, which is why both failure
    // branches free it.
    if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Fail("the mesh data was refused");
    }

    NavMeshBuildResult result;
    result.mesh = std::move(mesh);
    result.polygonCount = polys->npolys;
    return result;
}

}  // namespace ff
