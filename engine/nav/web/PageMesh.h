// In the browser a navigation mesh lives in the page's navigation module; the game holds it by this
// handle (the dtNavMesh its headers name), freed with the last owner (NavMeshDeleter).
#pragma once

#include "engine/nav/NavTypes.h"

class dtNavMesh {
public:
    explicit dtNavMesh(int id) : id(id) {}
    const int id;  // the page's number for the mesh (nav-lib.js)
};

namespace ff::web {

// The NavSettings numbers as the page reads them (nav-lib.js, FortfallNav.settings).
struct PackedNavSettings {
    float values[12];
};
PackedNavSettings Pack(const NavSettings& settings);

}  // namespace ff::web
