// Opens the probe page in the system's headless Chromium as a phone would: a 360 x 640 viewport at device
// pixel ratio 2 with touch. Serves the build folder on 127.0.0.1, waits for the probe's console lines,
// takes a screenshot, taps the screen, reloads the page and checks the save counted both loads.
// Usage: node run.cjs BUILD_DIR SCREENSHOT.png   (FORTFALL_WEB_NODE_MODULES: where playwright-core is)
"use strict";
const http = require("http");
const path = require("path");

const [buildDir, shotPath] = process.argv.slice(2);
if (!buildDir || !shotPath) {
  console.error("usage: node run.cjs BUILD_DIR SCREENSHOT.png");
  process.exit(2);
}
const runner = require("../page-runner.cjs");
const chromium = runner.chromium("run.cjs");
const serve = runner.staticFiles(buildDir, "probe.html");
const waitFor = (lines, test, what, ms) => runner.waitFor(lines, test, (l) => l.includes("probe: FAIL"), what, ms);

(async () => {
  const server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}/probe.html`;
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // Chromium refuses root otherwise
  const t0 = Date.now();
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args });
  const timings = { launchMs: Date.now() - t0 };
  let failure = null;
  try {
    const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    let lines = [];
    page.on("console", (m) => lines.push(m.text()));
    page.on("pageerror", (e) => lines.push("probe: FAIL page error " + e.message));
    let t = Date.now();
    await page.goto(url);
    await waitFor(lines, (l) => l.startsWith("probe: frame 30"), "30 frames", 60000);
    await waitFor(lines, (l) => l.startsWith("probe: saved"), "save", 20000);
    timings.firstLoadMs = Date.now() - t;
    await page.screenshot({ path: shotPath });
    await page.touchscreen.tap(180, 320);
    await waitFor(lines, (l) => l.startsWith("probe: finger down"), "finger event", 10000);
    await page.waitForTimeout(300);  // room for a doubled mouse event to show up
    const doubled = lines.some((l) => l.startsWith("probe: mouse down"));
    const firstLoad = lines.slice();
    lines.length = 0;
    t = Date.now();
    await page.reload();
    const second = await waitFor(lines, (l) => l.startsWith("probe: sqlite"), "save after the reload", 60000);
    timings.reloadMs = Date.now() - t;
    const loads = Number((second.match(/loads=(\d+)/) || [])[1]);
    for (const l of firstLoad.concat(lines)) if (l.startsWith("probe:")) console.log(l);
    if (doubled) throw new Error("a tap arrived as a finger and a mouse");
    if (loads !== 2) throw new Error(`the save did not survive the reload: ${second}`);
    console.log(`run: ok ${JSON.stringify(timings)}`);
  } catch (e) {
    failure = e;
  } finally {
    await browser.close();
    server.close();
  }
  if (failure) {
    console.error("run: FAIL " + failure.message);
    process.exit(1);
  }
})();
