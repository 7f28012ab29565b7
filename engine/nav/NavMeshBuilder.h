// Turns walkable surface boxes and solid obstacle boxes into a single-tile Detour navigation mesh with
// Recast. Used by NavWorld; callable on its own by tools that only need the mesh.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/nav/NavTypes.h"

class dtNavMesh;

namespace ff {

// Every polygon of a built mesh carries this flag; Detour's default filter skips polygons without flags.
inline constexpr unsigned short kNavPolyWalkable = 0x01;

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

struct NavMeshBuildResult {
    NavMeshPtr mesh;    // null when the build failed
    std::string error;  // why it failed, one line
    int polygonCount = 0;
};

// Settings the build cannot work with, as one line; empty when they are usable.
std::string CheckNavSettings(const NavSettings& settings);

// Boxes that are not finite or have negative half extents are left out, each with one error line.
// The mesh lies on the ground: its height matches the top of the largest surface (and of every surface
// whose top is a whole number of cell heights above or below it) to within a millimetre.
NavMeshBuildResult BuildNavMesh(std::span<const NavBox> surfaces, std::span<const NavBox> obstacles,
                                const NavSettings& settings);

}  // namespace ff
