// What the browser's navigation bridge costs per frame (README, "In a phone's browser"): under node, the
// page's own nav-bridge.mjs on the navigation module, a battle-sized field (12 m x 62 m, two gate walls)
// with 150 and 1,000 agents walking to the far end. Per frame it times the crowd's own step and the whole
// bridge call (the step, held agents, every agent's record written into the game's array); the bridge's
// own cost is the difference. Usage: node tools/web/nav-bench.mjs   (FORTFALL_WEB_NODE_MODULES)
import path from "node:path";
import { pathToFileURL } from "node:url";
import { createNavBridge, RECORD } from "./page/nav-bridge.mjs";

const modules = process.env.FORTFALL_WEB_NODE_MODULES;
if (!modules) {
  console.error("nav-bench: FORTFALL_WEB_NODE_MODULES is not set (scripts/install-web-deps prints it)");
  process.exit(2);
}
const url = (p) => pathToFileURL(path.join(modules, p)).href;
const core = await import(url("@recast-navigation/core/dist/index.mjs"));
const wasm = await import(url("@recast-navigation/wasm/dist/recast-navigation.wasm-compat.js"));
await core.init(wasm.default);
const bridge = createNavBridge(core);

const settings = { cellSize: 0.2, cellHeight: 0.1, agentHeight: 1.8, agentRadius: 0.25, maxClimb: 0.4, maxSlopeDegrees: 45,
                   minRegionCells: 64, mergeRegionCells: 400, crowdCapacity: 4096, maxAgentRadius: 0.6, avoidance: 0, separation: true };
const ground = new Float32Array([0, -0.5, 0, 6, 0.5, 31, 0]);
const walls = new Float32Array([-3.5, 1, 10, 2.5, 1, 0.5, 0, 3.5, 1, 10, 2.5, 1, 0.5, 0]);
const mesh = bridge.buildMesh(ground, 1, walls, 2, settings);
if (!mesh.ok) throw new Error(mesh.error);

function run(count, frames) {
  const world = bridge.createWorld(mesh.navMesh, settings);
  if (!world.attach()) throw new Error("no crowd");
  const records = new Float32Array(settings.crowdCapacity * RECORD);
  const out = [0, 0, 0, 0];
  let seed = 7;
  const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
  for (let i = 0; i < count; ++i) {
    const idx = world.addAgent(-5 + 10 * random(), 0, -28 + 8 * random(), [0.25, 1.8, 28, 3.5, 3, 7.5, 2], out);
    if (idx < 0) throw new Error("agent not placed");
    if (world.nearest(-4 + 8 * random(), 0, 28, 2, 4, 2, out)) world.requestTarget(idx, out[0], out[1], out[2], out[3]);
  }
  const dt = 1 / 60;
  let bridgeMs = 0, crowdMs = 0;
  for (let f = 0; f < frames; ++f) {
    // The crowd's own step alone, then the bridge's whole frame call, on equal footing (alternating).
    const t0 = performance.now();
    world.update(dt, records, 0);
    const t1 = performance.now();
    world.crowdOnly(dt);
    const t2 = performance.now();
    if (f >= 30) { bridgeMs += t1 - t0; crowdMs += t2 - t1; }
  }
  world.destroy();
  const n = frames - 30;
  return { agents: count, frames: n, bridgeCallMs: bridgeMs / n, crowdStepMs: crowdMs / n, bridgeOwnMs: (bridgeMs - crowdMs) / n };
}

for (const count of [150, 1000]) {
  const r = run(count, 330);
  console.log(`nav-bench: ${r.agents} agents: bridge call ${r.bridgeCallMs.toFixed(3)} ms per frame ` +
              `(crowd step ${r.crowdStepMs.toFixed(3)} ms, the bridge itself ${r.bridgeOwnMs.toFixed(3)} ms; ${r.frames} frames)`);
}
