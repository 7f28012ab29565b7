// The check of navigation settings the mesh build and every navigation world make first.
#include <cmath>
#include <string>

#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavWorldDetail.h"

namespace ff {

using nav_detail::Finite;

// Answers with an empty string when the settings hold every limit, or with one line for the first
// limit broken, so callers test empty() and log the text as it is. The tests run from top to
// bottom and stop at the first failure: a cell size of 0 and a max slope of 95 together give only
// the cell size line.
std::string CheckNavSettings(const NavSettings& s) {
    // NaN already fails v > 0; isfinite is there to refuse infinity, which would pass it.
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    if (!positive(s.cellSize)) return "cell size must be a positive number";
    if (!positive(s.cellHeight)) return "cell height must be a positive number";
    if (!positive(s.agentHeight)) return "agent height must be a positive number";
    // Here isfinite also catches NaN, since NaN < 0 is false and would slip through the
    // comparison. A radius of exactly 0 is allowed.
    if (!std::isfinite(s.agentRadius) || s.agentRadius < 0) return "agent radius must not be negative";
    if (!std::isfinite(s.maxClimb) || s.maxClimb < 0) return "max climb must not be negative";
    if (!std::isfinite(s.maxSlopeDegrees) || s.maxSlopeDegrees < 0 || s.maxSlopeDegrees >= 90)
        return "max slope must be between 0 and 90 degrees";
    if (s.minRegionCells < 0 || s.mergeRegionCells < 0) return "region sizes must not be negative";
    // The crowd's neighbour grid stores agent numbers in 16 bits.
    if (s.crowdCapacity < 1 || s.crowdCapacity > 65535) return "crowd capacity must be between 1 and 65535";
    if (s.crowdInitialCapacity < 1) return "initial crowd capacity must be at least 1";
    if (s.crowdDoublesUpTo < 1) return "the crowd's doubling limit must be at least 1";
    if (s.corridorPolygons < NavSettingLimits::kMinCorridorPolygons ||
        s.corridorPolygons > NavSettingLimits::kMaxCorridorPolygons)
        return "corridor length must be between " + std::to_string(NavSettingLimits::kMinCorridorPolygons) +
               " and " + std::to_string(NavSettingLimits::kMaxCorridorPolygons) + " polygons";
    if (!positive(s.maxAgentRadius)) return "max agent radius must be a positive number";
    if (!Finite(s.snapHalfExtents) || s.snapHalfExtents.x <= 0 || s.snapHalfExtents.y <= 0 ||
        s.snapHalfExtents.z <= 0)
        return "snap half extents must be positive numbers";
    return {};
}

}  // namespace ff
