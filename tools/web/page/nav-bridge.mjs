// The page side of engine/nav in the browser: builds the navigation mesh and runs the crowd in the
// navigation module (@recast-navigation/core over @recast-navigation/wasm), for the game's NavWorld
// (engine/nav/web/) through nav-lib.js. A mesh is built exactly as the desktop's
// engine/nav/NavMeshBuilder.cpp builds it, step for step (buildMesh; the game's mesh cache shares it
// between worlds); a world's crowd on it is driven with one call per frame (update: the step and every
// agent's position, velocity, path state and corners into one array).
// Also loaded by tools/web/nav-bench.mjs under node.

const RC_NULL_AREA = 0;
const RC_WALKABLE_AREA = 63;
const RC_SPAN_MAX_HEIGHT = (1 << 13) - 1;
const DT_VERTS_PER_POLYGON = 6;
const DT_CROWDAGENT_STATE_WALKING = 1;
const DT_STRAIGHTPATH_END = 2;
const DT_CROWD_ANTICIPATE_TURNS = 1;
const DT_CROWD_OBSTACLE_AVOIDANCE = 2;
const DT_CROWD_SEPARATION = 4;
const DT_CROWD_OPTIMIZE_VIS = 8;
const DT_CROWD_OPTIMIZE_TOPO = 16;
const MAX_GRID_CELLS = 4096 * 4096;
const WALKABLE_FLAG = 0x01;
// Per agent in the frame's array (Float32): position, velocity, target state, distance through the
// corners, the last corner, whether it ends the path.
export const RECORD = 12;
// Per box in a build: centre, half extents, yaw.
const BOX = 7;

// Corner i has +x when bit 0 is set, +y for bit 1, +z for bit 2 (as the desktop's builder).
function corners(b, o) {
  const c = Math.fround(Math.cos(b[o + 6])), s = Math.fround(Math.sin(b[o + 6]));
  const out = new Float32Array(24);
  for (let i = 0; i < 8; ++i) {
    const lx = (i & 1) ? b[o + 3] : -b[o + 3];
    const ly = (i & 2) ? b[o + 4] : -b[o + 4];
    const lz = (i & 4) ? b[o + 5] : -b[o + 5];
    out[i * 3] = b[o] + (c * lx + s * lz);
    out[i * 3 + 1] = b[o + 1] + ly;
    out[i * 3 + 2] = b[o + 2] + (-s * lx + c * lz);
  }
  return out;
}
const BOX_TRIANGLES = [2, 3, 7, 2, 7, 6, 0, 1, 5, 0, 5, 4, 1, 3, 7, 1, 7, 5, 0, 2, 6, 0, 6, 4, 4, 5, 7, 4, 7, 6, 0, 1, 3, 0, 3, 2];

export function createNavBridge(R) {
  const M = R.Raw.Module;

  function fail(error) { return { ok: false, error, polygons: 0 }; }

  function buildMesh(surf, ns, obst, no, s) {
    const ctx = new R.RecastBuildContext(true);
    const firstError = () => {
      const e = ctx.logs.find((l) => l.category === 3);
      return e ? ": " + e.msg : "";
    };
    const cs = s.cellSize, ch = s.cellHeight;
    const walkableHeight = Math.ceil(Math.fround(s.agentHeight / ch));
    const walkableClimb = Math.floor(Math.fround(s.maxClimb / ch));
    const walkableRadius = Math.ceil(Math.fround(s.agentRadius / cs));
    const lo = [Infinity, Infinity, Infinity], hi = [-Infinity, -Infinity, -Infinity];
    let largest = 0;
    for (let i = 0; i < ns; ++i) {
      const c = corners(surf, i * BOX);
      for (let k = 0; k < 8; ++k) for (let a = 0; a < 3; ++a) {
        lo[a] = Math.min(lo[a], c[k * 3 + a]); hi[a] = Math.max(hi[a], c[k * 3 + a]);
      }
      if (surf[i * BOX + 3] * surf[i * BOX + 5] > surf[largest * BOX + 3] * surf[largest * BOX + 5]) largest = i;
    }
    for (let i = 0; i < no; ++i) {
      lo[1] = Math.min(lo[1], obst[i * BOX + 1] - obst[i * BOX + 4]);
      hi[1] = Math.max(hi[1], obst[i * BOX + 1] + obst[i * BOX + 4]);
    }
    hi[1] = Math.fround(hi[1] + s.agentHeight + ch);
    const groundTop = Math.fround(surf[largest * BOX + 1] + surf[largest * BOX + 4]);
    const cellsBelow = Math.ceil(Math.fround((groundTop - lo[1]) / ch)) + 2;
    lo[1] = Math.fround(groundTop - cellsBelow * ch + 0.01 * ch);
    const grid = R.Raw.Recast.calcGridSize(lo, hi, cs);
    const width = grid.width, height = grid.height;
    if (width * height > MAX_GRID_CELLS)
      return fail(`the surfaces span ${width} x ${height} cells, more than one tile holds; use a larger cell size`);
    if ((hi[1] - lo[1]) / ch >= RC_SPAN_MAX_HEIGHT) return fail("the boxes span more height than the cell height allows");

    const solid = R.allocHeightfield();
    const owned = [];
    const free = () => { for (const f of owned.reverse()) f(); };
    owned.push(() => R.freeHeightfield(solid));
    try {
      if (!R.createHeightfield(ctx, solid, width, height, lo, hi, cs, ch)) return fail("creating the heightfield failed" + firstError());
      const verts = new R.FloatArray(); verts.resize(24); owned.push(() => verts.destroy());
      const tris = new R.IntArray(); tris.copy(BOX_TRIANGLES); owned.push(() => tris.destroy());
      const areas = new R.UnsignedCharArray(); areas.resize(12); owned.push(() => areas.destroy());
      const rasterise = (b, o, walkableTop) => {
        verts.copy(corners(b, o));
        const a = new Uint8Array(12).fill(RC_NULL_AREA);
        if (walkableTop) a[0] = a[1] = RC_WALKABLE_AREA;
        areas.copy(a);
        return R.rasterizeTriangles(ctx, verts, 8, tris, areas, 12, solid, walkableClimb);
      };
      for (let i = 0; i < ns; ++i) if (!rasterise(surf, i * BOX, true)) return fail("rasterising a surface failed" + firstError());
      for (let i = 0; i < no; ++i) if (!rasterise(obst, i * BOX, false)) return fail("rasterising an obstacle failed" + firstError());
      R.filterLowHangingWalkableObstacles(ctx, walkableClimb, solid);
      R.filterLedgeSpans(ctx, walkableHeight, walkableClimb, solid);
      R.filterWalkableLowHeightSpans(ctx, walkableHeight, solid);
      const chf = R.allocCompactHeightfield(); owned.push(() => R.freeCompactHeightfield(chf));
      if (!R.buildCompactHeightfield(ctx, walkableHeight, walkableClimb, solid, chf)) return fail("compacting the heightfield failed" + firstError());
      const ring = new R.FloatArray(); ring.resize(12); owned.push(() => ring.destroy());
      const mark = (b, o, hmin, hmax) => {
        const c = corners(b, o), r = new Float32Array(12);
        [0, 1, 5, 4].forEach((k, i) => { r[i * 3] = c[k * 3]; r[i * 3 + 1] = c[k * 3 + 1]; r[i * 3 + 2] = c[k * 3 + 2]; });
        ring.copy(r);
        R.markConvexPolyArea(ctx, ring, 4, hmin, hmax, RC_NULL_AREA, chf);
      };
      for (let i = 0; i < ns; ++i) {
        const o = i * BOX, top = Math.fround(surf[o + 1] + surf[o + 4]), bottom = Math.fround(surf[o + 1] - surf[o + 4]);
        const hmax = Math.fround(top - 2 * ch);
        if (hmax > Math.fround(bottom - ch)) mark(surf, o, Math.fround(bottom - ch), hmax);
      }
      for (let i = 0; i < no; ++i) {
        const o = i * BOX;
        mark(obst, o, Math.fround(obst[o + 1] - obst[o + 4] - ch), Math.fround(obst[o + 1] + obst[o + 4] + ch));
      }
      if (!R.erodeWalkableArea(ctx, walkableRadius, chf)) return fail("eroding failed" + firstError());
      if (!R.buildDistanceField(ctx, chf)) return fail("building the distance field failed" + firstError());
      if (!R.buildRegions(ctx, chf, 0, s.minRegionCells, s.mergeRegionCells)) return fail("building regions failed" + firstError());
      const contours = R.allocContourSet(); owned.push(() => R.freeContourSet(contours));
      if (!R.buildContours(ctx, chf, 1.3, Math.trunc(12 / cs), contours)) return fail("tracing contours failed" + firstError());
      const polys = R.allocPolyMesh(); owned.push(() => R.freePolyMesh(polys));
      if (!R.buildPolyMesh(ctx, contours, DT_VERTS_PER_POLYGON, polys)) return fail("building polygons failed" + firstError());
      const npolys = polys.npolys();
      if (npolys === 0) return fail("the mesh is empty: no walkable ground is left after erosion");
      if (polys.nverts() >= 0xffff) return fail("the mesh has too many vertices for one tile");
      const detail = R.allocPolyMeshDetail(); owned.push(() => R.freePolyMeshDetail(detail));
      if (!R.buildPolyMeshDetail(ctx, polys, chf, cs * 6, ch, detail)) return fail("building the detail mesh failed" + firstError());
      for (let i = 0; i < npolys; ++i) if (polys.areas(i) === RC_WALKABLE_AREA) polys.setFlags(i, WALKABLE_FLAG);
      const params = new R.NavMeshCreateParams();
      params.setPolyMeshCreateParams(polys);
      params.setPolyMeshDetailCreateParams(detail);
      params.setWalkableHeight(s.agentHeight);
      params.setWalkableRadius(s.agentRadius);
      params.setWalkableClimb(s.maxClimb);
      params.setCellSize(cs);
      params.setCellHeight(ch);
      params.setBuildBvTree(true);
      const created = R.createNavMeshData(params);
      if (!created.success) return fail("packing the mesh data failed");
      const navMesh = new R.NavMesh();
      if (!navMesh.initSolo(created.navMeshData)) { navMesh.destroy(); return fail("the mesh data was refused"); }
      return { ok: true, navMesh, polygons: npolys };
    } finally {
      free();
      ctx.destroy();
    }
  }

  return { buildMesh, createWorld: (navMesh, s) => createWorld(R, navMesh, s) };
}

function createWorld(R, navMesh, s) {
  const M = R.Raw.Module;
  let state = null;  // the world: queries, crowd, held agents
  const filterOf = () => state.crowd.getFilter(0);
  const v3 = [0, 0, 0];
  const refOut = new M.UnsignedIntRef();
  const pointOut = new M.Vec3();
  const overOut = new M.BoolRef();
  const pathPolys = new R.UnsignedIntArray();
  pathPolys.resize(256);

  function zeroMotion(a) {
    for (let i = 0; i < 3; ++i) { a.set_dvel(i, 0); a.set_nvel(i, 0); a.set_vel(i, 0); }
    a.set_desiredSpeed(0);
  }
  function npos(a) { return [a.get_npos(0), a.get_npos(1), a.get_npos(2)]; }
  function nearestOn(query, x, y, z, hx, hy, hz, out) {
    v3[0] = x; v3[1] = y; v3[2] = z;
    const status = query.findNearestPoly(v3, [hx, hy, hz], filterOf(), refOut, pointOut, overOut);
    const ref = refOut.get_value();
    if (R.statusFailed(status) || ref === 0) return false;
    out[0] = ref; out[1] = pointOut.get_x(); out[2] = pointOut.get_y(); out[3] = pointOut.get_z();
    return true;
  }

  return {
    RECORD,
    // The crowd on `navMesh` (settings: the NavSettings numbers); false when out of memory.
    attach() {
      const crowd = R.Raw.Detour.allocCrowd();
      if (!crowd.init(s.crowdCapacity, s.maxAgentRadius, navMesh.raw.getNavMesh())) {
        R.Raw.Detour.freeCrowd(crowd);
        return false;
      }
      const qualities = [[5, 2, 1], [5, 2, 2], [7, 3, 3]];
      for (let i = 0; i < 3; ++i) {
        const p = crowd.getObstacleAvoidanceParams(i);
        p.set_adaptiveDivs(qualities[i][0]); p.set_adaptiveRings(qualities[i][1]); p.set_adaptiveDepth(qualities[i][2]);
        crowd.setObstacleAvoidanceParams(i, p);
      }
      const filter = crowd.getEditableFilter(0);
      filter.setIncludeFlags(WALKABLE_FLAG);
      filter.setExcludeFlags(0);
      const query = new M.NavMeshQuery();
      query.init(navMesh.raw, 2048);
      state = {
        crowd, query,
        capacity: s.crowdCapacity, separation: s.separation, avoidance: s.avoidance,
        active: new Set(), held: new Map(), params: new M.dtCrowdAgentParams(),
      };
      return true;
    },
    destroy() {
      if (!state) return;
      R.Raw.Detour.freeCrowd(state.crowd);
      state.query.destroy();
      state = null;
    },
    built() { return state !== null; },
    // out: [ref, x, y, z]
    nearest(x, y, z, hx, hy, hz, out) { return state !== null && nearestOn(state.query, x, y, z, hx, hy, hz, out); },
    // p: radius, height, maxAcceleration, maxSpeed, collisionQueryRange, pathOptimizationRange, separationWeight
    setParams(p) {
      const q = state.params;
      q.set_radius(p[0]); q.set_height(p[1]); q.set_maxAcceleration(p[2]); q.set_maxSpeed(p[3]);
      q.set_collisionQueryRange(p[4]); q.set_pathOptimizationRange(p[5]); q.set_separationWeight(p[6]);
      let flags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
      if (state.separation) flags |= DT_CROWD_SEPARATION;
      q.set_obstacleAvoidanceType(0);
      if (state.avoidance > 0) { flags |= DT_CROWD_OBSTACLE_AVOIDANCE; q.set_obstacleAvoidanceType(state.avoidance - 1); }
      q.set_updateFlags(flags);
      q.set_queryFilterType(0);
      return q;
    },
    // -1: the crowd is full; -2: no walkable ground there. out: the position on the mesh.
    addAgent(x, y, z, p, out) {
      const idx = state.crowd.addAgent([x, y, z], this.setParams(p));
      if (idx < 0) return -1;
      const a = state.crowd.getAgent(idx);
      if (a.get_state() !== DT_CROWDAGENT_STATE_WALKING) { state.crowd.removeAgent(idx); return -2; }
      state.active.add(idx);
      const pos = npos(a); out[0] = pos[0]; out[1] = pos[1]; out[2] = pos[2];
      return idx;
    },
    removeAgent(idx) { state.crowd.removeAgent(idx); state.active.delete(idx); state.held.delete(idx); },
    updateParams(idx, p) { state.crowd.updateAgentParameters(idx, this.setParams(p)); },
    requestTarget(idx, ref, x, y, z) { state.held.delete(idx); return state.crowd.requestMoveTarget(idx, ref, [x, y, z]); },
    resetTarget(idx) { state.held.delete(idx); state.crowd.resetMoveTarget(idx); zeroMotion(state.crowd.getEditableAgent(idx)); },
    // The agent halts and holds where it stands: collisions push it, the next update puts it back.
    hold(idx, out) {
      const a = state.crowd.getEditableAgent(idx);
      state.crowd.resetMoveTarget(idx);
      zeroMotion(a);
      const pos = npos(a);
      const found = [0, 0, 0, 0];
      const ref = nearestOn(state.query, pos[0], pos[1], pos[2], 0.01, 1, 0.01, found) ? found[0] : 0;
      state.held.set(idx, { ref, pos });
      out[0] = pos[0]; out[1] = pos[1]; out[2] = pos[2];
    },
    release(idx) { state.held.delete(idx); },
    // The crowd's own reset of an agent it adds, keeping the agent's slot.
    teleport(idx, ref, x, y, z) {
      const a = state.crowd.getEditableAgent(idx);
      a.get_corridor().reset(ref, [x, y, z]);
      a.get_boundary().reset();
      a.set_topologyOptTime(0);
      a.set_targetReplanTime(0);
      a.set_nneis(0);
      a.set_ncorners(0);
      zeroMotion(a);
      a.set_npos(0, x); a.set_npos(1, y); a.set_npos(2, z);
      a.set_state(DT_CROWDAGENT_STATE_WALKING);
      state.held.delete(idx);
    },
    // Whether the planned path ends on the target's polygon; if not, out gets where it ends.
    pathReaches(idx, targetRef, x, y, z, out) {
      const a = state.crowd.getAgent(idx);
      const pos = npos(a);
      const start = [0, 0, 0, 0];
      if (!nearestOn(state.query, pos[0], pos[1], pos[2], 0.1, 1, 0.1, start)) return false;
      pathPolys.resize(256);
      const status = state.query.findPath(start[0], targetRef, [start[1], start[2], start[3]], [x, y, z], filterOf(), pathPolys.raw, 256);
      if (R.statusFailed(status)) return false;
      const n = pathPolys.size;
      const last = n > 0 ? pathPolys.get(n - 1) : 0;
      if (last === targetRef) return true;
      if (last !== 0) {
        state.query.closestPointOnPoly(last, [x, y, z], pointOut, overOut);
        out[0] = pointOut.get_x(); out[1] = pointOut.get_y(); out[2] = pointOut.get_z();
      } else {
        out[0] = pos[0]; out[1] = pos[1]; out[2] = pos[2];
      }
      return false;
    },
    // The crowd's step alone: what the bridge's frame call is compared with (tools/web/nav-bench.mjs).
    crowdOnly(dt) { state.crowd.update(dt, undefined); },
    // The frame: steps the crowd, puts held agents back, and writes every agent's record at
    // out[idx * RECORD] (out: a Float32Array, the game's memory).
    update(dt, out, base) {
      state.crowd.update(dt, undefined);
      const crowd = state.crowd;
      for (const [idx, h] of state.held) {
        const a = crowd.getEditableAgent(idx);
        const p = npos(a);
        if (p[0] !== h.pos[0] || p[1] !== h.pos[1] || p[2] !== h.pos[2]) {
          a.get_corridor().reset(h.ref, h.pos);
          a.set_npos(0, h.pos[0]); a.set_npos(1, h.pos[1]); a.set_npos(2, h.pos[2]);
        }
        zeroMotion(a);
      }
      for (const idx of state.active) {
        const a = crowd.getAgent(idx);
        const o = base + idx * RECORD;
        const px = a.get_npos(0), py = a.get_npos(1), pz = a.get_npos(2);
        out[o] = px; out[o + 1] = py; out[o + 2] = pz;
        out[o + 3] = a.get_vel(0); out[o + 4] = a.get_vel(1); out[o + 5] = a.get_vel(2);
        out[o + 6] = a.get_targetState();
        const n = a.get_ncorners();
        let d = 0, fx = px, fy = py, fz = pz;
        for (let i = 0; i < n; ++i) {
          const cx = a.get_cornerVerts(i * 3), cy = a.get_cornerVerts(i * 3 + 1), cz = a.get_cornerVerts(i * 3 + 2);
          d += Math.hypot(cx - fx, cy - fy, cz - fz);
          fx = cx; fy = cy; fz = cz;
        }
        out[o + 7] = d;
        out[o + 8] = fx; out[o + 9] = fy; out[o + 10] = fz;
        out[o + 11] = n > 0 && (a.get_cornerFlags(n - 1) & DT_STRAIGHTPATH_END) ? 1 : 0;
      }
    },
  };
}
