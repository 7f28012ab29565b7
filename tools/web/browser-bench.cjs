// The browser benchmark (scripts/web-bench): headless Chromium standing in for a mid-range phone, a
// 360 x 640 viewport at pixel ratio 2 with touch, the CPU slowed 4 times (DevTools' throttling).
// - Battle frames: the battle benchmark's page (bench/web/battle_page.cpp) with 300 and with 1,000 units;
//   the page times the main thread's work per frame itself (the engine's tick, the scene walked into the
//   frame's draws, the renderer's GL calls; the software GPU's own work runs in the browser's GPU process
//   and is not in it). Median and 95th percentile of 600 frames after 6 s of play, each count in a fresh
//   page. The software GPU draws a 1,000-unit frame in about half a second here, so that run takes
//   about ten minutes.
// - First load: the game's page over a slow mobile link (1.6 Mbit/s down, 750 kbit/s up, 150 ms round
//   trip: DevTools' "Slow 4G"), served compressed as tools/web/serve.cjs serves it, with the CPU slowed
//   too: the bytes that came and the time to the consent screen (the first the player sees of the game).
// Prints a table against the goals, then one `name: value` line per figure. Exit status 1 when a figure
// could not be measured (or a battle did not keep its units on the navigation mesh), else 0.
// Usage: node browser-bench.cjs GAME_DIR BENCH_DIR   (FORTFALL_WEB_NODE_MODULES: playwright-core)
"use strict";
const http = require("http");
const os = require("os");

const [gameDir, benchDir] = process.argv.slice(2);
if (!gameDir || !benchDir) {
  console.error("usage: node browser-bench.cjs GAME_DIR BENCH_DIR");
  process.exit(2);
}
const runner = require("./page-runner.cjs");
const chromium = runner.chromium("browser-bench");
const CPU_SLOWDOWN = 4;
const SLOW_LINK = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const GOALS = { 300: 8, 1000: 16 };  // p95 ms of the frame
const FIRST_LOAD_BYTES = 2000000;

async function serving(dir) {
  const serve = runner.staticFiles(dir, "index.html");
  const server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { serve, server, url: `http://127.0.0.1:${server.address().port}/` };
}

async function phonePage(browser) {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("PAGE ERROR " + e.message));
  const cdp = await context.newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: CPU_SLOWDOWN });
  return { context, page, lines, cdp };
}

(async () => {
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // Chromium refuses root otherwise
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args });
  const figures = {};
  const problems = [];
  const loadBefore = os.loadavg()[0];
  const bench = await serving(benchDir);
  const game = await serving(gameDir);
  try {
    for (const units of [300, 1000]) {
      const p = await phonePage(browser);
      const t = Date.now();
      await p.page.goto(`${bench.url}bench.html?units=${units}`);
      try {
        const line = await runner.waitFor(p.lines, (l) => l.startsWith("bench: units"),
                                          (l) => l.startsWith("PAGE ERROR") || l.startsWith("bench: FAIL"), `the ${units}-unit battle`, 1800000);
        const read = (key) => Number(new RegExp(`${key} ([0-9.]+)`).exec(line)[1]);
        for (const part of ["frame", "tick", "crowd", "build", "draw"]) {
          const [, p50, p95] = new RegExp(`${part} p50 ([0-9.]+) p95 ([0-9.]+)`).exec(line);
          figures[`web_${part}_p50_ms_${units}`] = Number(p50);
          figures[`web_${part}_p95_ms_${units}`] = Number(p95);
        }
        const live = read("live"), offMesh = read("offMesh");
        console.log(`${line}  (${((Date.now() - t) / 1000).toFixed(0)} s)`);
        if (offMesh > live * 0.01) problems.push(`${units} units: ${offMesh} of ${live} stood off the mesh; the figures are INVALID`);
      } catch (e) {
        problems.push(`${units} units: ${e.message.split("\n")[0]}`);
      }
      await p.context.close();
    }

    const p = await phonePage(browser);
    await p.cdp.send("Network.enable");
    await p.cdp.send("Network.emulateNetworkConditions", SLOW_LINK);
    const t = Date.now();
    await p.page.goto(game.url);
    try {
      await runner.waitFor(p.lines, (l) => /^web: scene \d+ Consent shown/.test(l), (l) => l.startsWith("PAGE ERROR"), "the consent screen", 300000);
      figures.web_first_load_seconds_slow_link = (Date.now() - t) / 1000;
      figures.web_first_load_bytes = game.serve.bytesSent;
    } catch (e) {
      problems.push(`first load: ${e.message.split("\n")[0]}`);
    }
    await p.context.close();
  } finally {
    await browser.close();
    bench.server.close();
    game.server.close();
  }

  const row = (name, what, goal, value, met) =>
    console.log(`${name.padEnd(34)} ${what.padEnd(58)} ${goal.padEnd(10)} ${value === undefined ? "-" : value}${met === false ? " (short)" : ""}`);
  console.log(`\n== browser, CPU x${CPU_SLOWDOWN} (load average ${loadBefore.toFixed(1)} before, ${os.loadavg()[0].toFixed(1)} after)`);
  for (const units of [300, 1000]) {
    const p95 = figures[`web_frame_p95_ms_${units}`];
    row(`web_frame_p95_ms_${units}`, `battle frame's main-thread time, ${units} units, p95`, `<= ${GOALS[units]}`, p95,
        p95 === undefined ? undefined : p95 <= GOALS[units]);
    row(`web_frame_p50_ms_${units}`, "the same, median", "(record)", figures[`web_frame_p50_ms_${units}`]);
    row(`web_tick_p50_ms_${units}`, "of it the engine's tick (crowd, contacts, game code), median", "(record)",
        figures[`web_tick_p50_ms_${units}`]);
    row(`web_crowd_p50_ms_${units}`, "of the tick the crowd's update (DetourCrowd), median", "(record)",
        figures[`web_crowd_p50_ms_${units}`]);
    row(`web_build_p50_ms_${units}`, "the scene walked into the frame's draws, median", "(record)", figures[`web_build_p50_ms_${units}`]);
    row(`web_draw_p50_ms_${units}`, "the renderer's GL calls, median", "(record)", figures[`web_draw_p50_ms_${units}`]);
  }
  const bytes = figures.web_first_load_bytes;
  row("web_first_load_bytes", "bytes to the consent screen, compressed", `<= ${FIRST_LOAD_BYTES}`, bytes,
      bytes === undefined ? undefined : bytes <= FIRST_LOAD_BYTES);
  row("web_first_load_seconds_slow_link", "seconds to it over 1.6 Mbit/s, 150 ms", "(record)", figures.web_first_load_seconds_slow_link);
  console.log("");
  for (const [name, value] of Object.entries(figures)) console.log(`${name}: ${value}`);
  for (const problem of problems) console.log(`browser-bench: ${problem}`);
  process.exit(problems.length ? 1 : 0);
})();
