// engine/nav's browser variant (engine/nav/web/NavWorld.cpp) calls these; each forwards to one world of
// nav-bridge.mjs, which the page loads with the navigation module before the game starts
// (Module.fortfallNav). Positions cross as floats in the game's memory; polygon refs as unsigned ints.
mergeInto(LibraryManager.library, {
  $FortfallNav: {
    meshes: {},
    worlds: {},
    next: 1,
    scratch: [0, 0, 0, 0],
    settings: function (p) {
      var f = HEAPF32, s = p >> 2;
      return { cellSize: f[s], cellHeight: f[s + 1], agentHeight: f[s + 2], agentRadius: f[s + 3], maxClimb: f[s + 4],
               maxSlopeDegrees: f[s + 5], minRegionCells: f[s + 6], mergeRegionCells: f[s + 7], crowdCapacity: f[s + 8],
               maxAgentRadius: f[s + 9], avoidance: f[s + 10], separation: f[s + 11] !== 0 };
    },
  },

  ff_nav_available: function () { return Module.fortfallNav ? 1 : 0; },
  // A mesh id (0 on failure, with the reason in `error`); *polygons gets its polygon count.
  ff_nav_mesh_build__deps: ["$FortfallNav"],
  ff_nav_mesh_build: function (surfaces, ns, obstacles, no, settings, error, errorSize, polygons) {
    var result;
    try {
      result = Module.fortfallNav.bridge.buildMesh(
        HEAPF32.slice(surfaces >> 2, (surfaces >> 2) + ns * 7), ns,
        HEAPF32.slice(obstacles >> 2, (obstacles >> 2) + no * 7), no, FortfallNav.settings(settings));
    } catch (e) {
      result = { ok: false, error: "the navigation module failed (" + e + ")" };
    }
    if (!result.ok) {
      stringToUTF8(result.error, error, errorSize);
      return 0;
    }
    var id = FortfallNav.next++;
    FortfallNav.meshes[id] = result.navMesh;
    HEAP32[polygons >> 2] = result.polygons;
    return id;
  },
  ff_nav_mesh_free__deps: ["$FortfallNav"],
  ff_nav_mesh_free: function (id) {
    var mesh = FortfallNav.meshes[id];
    if (mesh) mesh.destroy();
    delete FortfallNav.meshes[id];
  },
  // A world (a crowd and its queries) on a built mesh; 0 when out of memory.
  ff_nav_create__deps: ["$FortfallNav"],
  ff_nav_create: function (mesh, settings) {
    var world = Module.fortfallNav.bridge.createWorld(FortfallNav.meshes[mesh], FortfallNav.settings(settings));
    if (!world.attach()) return 0;
    var id = FortfallNav.next++;
    FortfallNav.worlds[id] = world;
    return id;
  },
  ff_nav_destroy__deps: ["$FortfallNav"],
  ff_nav_destroy: function (w) {
    var world = FortfallNav.worlds[w];
    if (world) world.destroy();
    delete FortfallNav.worlds[w];
  },
  ff_nav_nearest__deps: ["$FortfallNav"],
  ff_nav_nearest: function (w, x, y, z, hx, hy, hz, out) {
    var o = FortfallNav.scratch;
    if (!FortfallNav.worlds[w].nearest(x, y, z, hx, hy, hz, o)) return 0;
    HEAPU32[out >> 2] = o[0];
    HEAPF32[(out >> 2) + 1] = o[1];
    HEAPF32[(out >> 2) + 2] = o[2];
    HEAPF32[(out >> 2) + 3] = o[3];
    return 1;
  },
  ff_nav_add__deps: ["$FortfallNav"],
  ff_nav_add: function (w, x, y, z, params, out) {
    var p = HEAPF32.subarray(params >> 2, (params >> 2) + 7);
    var o = FortfallNav.scratch;
    var idx = FortfallNav.worlds[w].addAgent(x, y, z, p, o);
    if (idx >= 0) HEAPF32.set([o[0], o[1], o[2]], out >> 2);
    return idx;
  },
  ff_nav_remove__deps: ["$FortfallNav"],
  ff_nav_remove: function (w, idx) { FortfallNav.worlds[w].removeAgent(idx); },
  ff_nav_params__deps: ["$FortfallNav"],
  ff_nav_params: function (w, idx, params) {
    FortfallNav.worlds[w].updateParams(idx, HEAPF32.subarray(params >> 2, (params >> 2) + 7));
  },
  ff_nav_request__deps: ["$FortfallNav"],
  ff_nav_request: function (w, idx, ref, x, y, z) { FortfallNav.worlds[w].requestTarget(idx, ref >>> 0, x, y, z); },
  ff_nav_reset__deps: ["$FortfallNav"],
  ff_nav_reset: function (w, idx) { FortfallNav.worlds[w].resetTarget(idx); },
  ff_nav_hold__deps: ["$FortfallNav"],
  ff_nav_hold: function (w, idx, out) {
    var o = FortfallNav.scratch;
    FortfallNav.worlds[w].hold(idx, o);
    HEAPF32.set([o[0], o[1], o[2]], out >> 2);
  },
  ff_nav_teleport__deps: ["$FortfallNav"],
  ff_nav_teleport: function (w, idx, ref, x, y, z) { FortfallNav.worlds[w].teleport(idx, ref >>> 0, x, y, z); },
  ff_nav_path_reaches__deps: ["$FortfallNav"],
  ff_nav_path_reaches: function (w, idx, ref, x, y, z, out) {
    var o = FortfallNav.scratch;
    if (FortfallNav.worlds[w].pathReaches(idx, ref >>> 0, x, y, z, o)) return 1;
    HEAPF32.set([o[0], o[1], o[2]], out >> 2);
    return 0;
  },
  ff_nav_update__deps: ["$FortfallNav"],
  ff_nav_update: function (w, dt, records) { FortfallNav.worlds[w].update(dt, HEAPF32, records >> 2); },
});
