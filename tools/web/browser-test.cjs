// The browser build played as a phone's player would, in the system's headless Chromium: a 360 x 640
// viewport at device pixel ratio 2 with touch, a fresh profile, a phone's autoplay rule. Serves build/web
// on 127.0.0.1 (compressed, as tools/web/serve.cjs does) and checks, in order:
// - the first load's bytes; consent, home, PLAY, a battle, rotation; sound runs after the first tap;
// - screen shapes: a tall phone with a notch, a landscape window and a phone on its side, nothing of the
//   game overlapping or cut off (the game's own layout check, --layout-report);
// - the manifest is valid and the page installable; the service worker holds every file of the build;
// - a reload keeps the save; a second tab says the game is open elsewhere, takes over on a tap, and
//   neither tab's change is lost (the first stops writing); an offline reload plays from the worker;
// - one level played by the bot writes less than its budget to IndexedDB, and the save is one file;
// - a new build is fetched while the old one plays and takes over whole on the next visit;
// - the console's levels: no error line in a clean run.
// Usage: node browser-test.cjs BUILD_DIR SCREENSHOT_DIR   (FORTFALL_WEB_NODE_MODULES: playwright-core)
"use strict";
const http = require("http");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");

const [buildDir, shotDir] = process.argv.slice(2);
if (!buildDir || !shotDir) {
  console.error("usage: node browser-test.cjs BUILD_DIR SCREENSHOT_DIR");
  process.exit(2);
}
const runner = require("./page-runner.cjs");
const chromium = runner.chromium("browser-test");
const serve = runner.staticFiles(buildDir, "index.html");
const waitFor = (lines, test, what, ms) => runner.waitFor(lines, test, (l) => l.startsWith("PAGE ERROR"), what, ms);

// What a phone downloads before the game shows, and what one level may write to IndexedDB.
const FIRST_LOAD_BUDGET = 2000000;
const LEVEL_WRITE_BUDGET = 200 * 1024;

const sceneLine = (name) => (l) => new RegExp(`^web: scene \\d+ ${name} shown`).test(l);

// A phone's autoplay rule, which headless Chromium does not keep (it starts every AudioContext at once,
// --autoplay-policy or not, and grants activation already at touchstart): an AudioContext starts only
// inside the handler of a gesture that grants activation. Also an IndexedDB spy: the bytes of every file
// IDBFS stores.
function phone() {
  const activating = ["touchend", "click", "pointerup", "mouseup", "keydown"];
  let inGesture = false;
  for (const type of activating) {
    window.addEventListener(type, () => {
      inGesture = true;
      setTimeout(() => { inGesture = false; }, 0);
    }, { capture: true });
  }
  const contexts = (window.__audioContexts = []);
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      contexts.push(this);
      if (!inGesture) super.suspend();  // made before any gesture: it waits for one
    }
    resume() {
      if (!inGesture) return new Promise(() => {});  // refused: stays suspended
      return super.resume();
    }
  };
  const idb = (window.__idbWrites = { bytes: 0, puts: 0, largest: 0 });
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value) {
    const bytes = value && value.contents ? value.contents.byteLength : 0;
    idb.bytes += bytes;
    idb.puts += 1;
    idb.largest = Math.max(idb.largest, bytes);
    return put.apply(this, arguments);
  };
}

// A screenshot that is a picture: many colours, not a cleared screen.
function checkPicture(page, file, what, minColours) {
  return page.screenshot({ path: file }).then(() => {
    const colours = Number(execFileSync("identify", ["-format", "%k", file]).toString());
    const size = execFileSync("identify", ["-format", "%wx%h", file]).toString();
    if (!(colours >= minColours)) throw new Error(`${what}: the screenshot has ${colours} colours (${file})`);
    console.log(`browser-test: ${what} renders: ${file} (${size}, ${colours} colours)`);
    return colours;
  });
}

// Screen shapes. The page runs with --layout-report: the game checks every frame's layout and names each
// overlapping or cut-off rectangle on the console ("layout: ..."). A tall phone with a notch and a home
// bar, and a landscape window, show the whole game with nothing cut off; a phone on its side is asked to
// turn upright and the game holds still under that screen. Ends at the viewport it started with.
async function checkShapes(page, lines, shotDir, start) {
  const layoutFaults = () => lines.filter((l) => l.startsWith("layout: "));
  const settle = () => page.waitForTimeout(1200);
  await page.setViewportSize({ width: 412, height: 915 });
  // As a phone with a notch and a home bar reports its safe area.
  const notch = await page.addStyleTag({ content: "#safe-area { padding: 32px 0 24px 0 !important; }" });
  await settle();
  await checkPicture(page, path.join(shotDir, "web-412x915.png"), "a tall phone with a notch", 64);
  await notch.evaluate((style) => style.remove());
  await page.setViewportSize({ width: 1280, height: 720 });
  await settle();
  const wide = path.join(shotDir, "web-landscape.png");
  await checkPicture(page, wide, "a landscape window", 64);
  // The portrait game stands in the middle, between two bars of one colour.
  const pixel = (x, y) => execFileSync("convert", [wide, "-format", `%[pixel:p{${x},${y}}]`, "info:"]).toString();
  const [w, h] = execFileSync("identify", ["-format", "%w %h", wide]).toString().split(" ").map(Number);
  const bars = [pixel(4, h / 2), pixel(w - 5, h / 2), pixel(4, 4), pixel(w - 5, h - 5)];
  if (new Set(bars).size !== 1 || pixel(w / 2, h / 2) === bars[0])
    throw new Error(`landscape: no portrait game between bars (${bars.join(", ")}, middle ${pixel(w / 2, h / 2)})`);
  const count = (line) => lines.filter((l) => l === line).length;
  const holds = "web: the game holds while the phone is on its side", goesOn = "web: the game goes on";
  const held = count(holds);
  await page.setViewportSize({ width: 915, height: 412 });
  await waitFor(lines, () => count(holds) > held, "the turn screen", 5000);
  await checkPicture(page, path.join(shotDir, "web-turn.png"), "a phone on its side", 2);
  const went = count(goesOn);
  await page.setViewportSize(start);
  await waitFor(lines, () => count(goesOn) > went, "the game going on upright", 5000);
  if (layoutFaults().length) {
    const first = lines.findIndex((l) => l.startsWith("layout: "));
    throw new Error("the layout check found: " + layoutFaults().join("; ") + "\nthe console before it:\n  " +
                    lines.slice(Math.max(0, first - 12), first).join("\n  "));
  }
  console.log("browser-test: nothing overlaps or is cut off at 412 x 915 with a notch, 1280 x 720 and 360 x 640");
}

// The save as the page holds it: its files, and the prefs table read by the sqlite3 tool.
async function readSave(page, tmp) {
  const save = await page.evaluate(() => {
    try {
      const names = FS.readdir("/save").filter((n) => n !== "." && n !== "..");
      return { names, db: Array.from(FS.readFile("/save/prefs.sqlite")) };
    } catch (e) {
      return null;
    }
  });
  if (!save) throw new Error("the page has no /save/prefs.sqlite");
  const file = path.join(tmp, "prefs.sqlite");
  fs.writeFileSync(file, Buffer.from(save.db));
  const rows = execFileSync("sqlite3", ["-readonly", file, "SELECT key || '=' || value FROM prefs"]).toString();
  const prefs = {};
  for (const row of rows.split("\n").filter(Boolean)) prefs[row.slice(0, row.indexOf("="))] = row.slice(row.indexOf("=") + 1);
  // Bytes 18 and 19 of the header: 1 for a rollback journal, 2 for a write-ahead log.
  return { names: save.names, prefs, journal: save.db[18] === 1 && save.db[19] === 1 ? "rollback" : "wal", bytes: save.db.length };
}

(async () => {
  let offline = false;
  const server = http.createServer((req, res) => (offline ? req.socket.destroy() : serve(req, res)));
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}/`;
  // The layout block (checkShapes) reads the game's layout check from the console.
  const url = base + "?args=" + encodeURIComponent("--layout-report /tmp/layout.json");
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // Chromium refuses root otherwise
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "fortfall-browser-test-"));
  const width = 360, height = 640;
  const t0 = Date.now();
  // A profile of its own (not an incognito one, which a browser never installs from), new each run.
  const context = await chromium.launchPersistentContext(path.join(tmp, "profile"), {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args,
    viewport: { width, height }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await context.addInitScript(phone);
  const timings = {};
  const figures = {};
  let failure = null;
  const consoleErrors = [];
  const allLines = [];
  // A page of the game with its console lines.
  const open = async (address) => {
    const page = await context.newPage();
    const lines = [];
    page.on("console", (m) => {
      lines.push(m.text());
      allLines.push(m.text());
      if (m.type() === "error") consoleErrors.push(m.text());
    });
    page.on("pageerror", (e) => lines.push("PAGE ERROR " + e.message));
    if (address) await page.goto(address);
    return { page, lines };
  };
  try {
    const a = await open(null);
    const page = a.page;
    const lines = a.lines;
    for (const p of context.pages()) if (p !== page) await p.close();  // the persistent context's blank tab
    const tap = (fx, fy, on = page) => on.touchscreen.tap(Math.round(width * fx), Math.round(height * fy));
    const audioStates = (on) => on.evaluate(() => window.__audioContexts.map((c) => c.state));

    // A fresh save starts on the consent scene; what came over the network to get there is the first load.
    await page.goto(url);
    await waitFor(lines, sceneLine("Consent"), "consent scene", 60000);
    timings.consentMs = Date.now() - t0;
    figures.firstLoadBytes = serve.bytesSent;
    if (figures.firstLoadBytes > FIRST_LOAD_BUDGET)
      throw new Error(`the first load took ${figures.firstLoadBytes} bytes, over its ${FIRST_LOAD_BUDGET}`);
    console.log(`browser-test: the first load is ${figures.firstLoadBytes} bytes (budget ${FIRST_LOAD_BUDGET})`);
    await waitFor(lines, (l) => l === "loaded", "consent form", 30000);
    await page.waitForTimeout(1000);  // the form slides in
    const before = await audioStates(page);
    if (before.length === 0 || before.some((s) => s !== "suspended"))
      throw new Error(`before any tap the sound should wait for one (the autoplay rule): ${before}`);
    await tap(0.5, 376 / 640);  // CONSENT
    await waitFor(lines, (l) => l.includes("Button 'ConsentButton' clicked"), "consent tap", 10000);
    const clicks = lines.filter((l) => l.includes("Button 'ConsentButton' clicked")).length;
    if (clicks !== 1) throw new Error(`one tap clicked CONSENT ${clicks} times`);
    for (let i = 0; i < 40 && (await audioStates(page)).some((s) => s !== "running"); ++i) await page.waitForTimeout(50);
    const after = await audioStates(page);
    if (after.some((s) => s !== "running")) throw new Error(`the sound did not start on the first tap: ${after}`);
    console.log(`browser-test: sound waits for a tap (${before}) and runs after the first (${after})`);

    await waitFor(lines, sceneLine("Home"), "home scene", 30000);
    // A first launch shows the loading screen for 5.1 s of game time (longer in wall time on a slow
    // machine); the menu is behind it. PLAY is tapped until it answers, and the screenshot before the tap
    // that worked is the home screen.
    await page.waitForTimeout(6000);
    const homeShot = path.join(shotDir, "web-home.png");
    const played = (l) => l.includes("Button 'PlayButton' clicked");
    for (let attempt = 0; attempt < 30 && !lines.some(played); ++attempt) {
      await page.screenshot({ path: homeShot });
      await tap(0.5, 536 / 640);  // PLAY
      await page.waitForTimeout(700);
    }
    await waitFor(lines, played, "PLAY", 1000);
    timings.homeMs = Date.now() - t0;
    const colours = Number(execFileSync("identify", ["-format", "%k", homeShot]).toString());
    if (!(colours >= 64)) throw new Error(`home: the screenshot has ${colours} colours (${homeShot})`);
    console.log(`browser-test: home renders: ${homeShot} (${execFileSync("identify", ["-format", "%wx%h", homeShot])}, ${colours} colours)`);

    const closeAdvert = async (on, seen) => {
      // PLAY shows a full-screen advert first; its close button comes after a 3 s countdown.
      if (!seen.some((l) => l.startsWith("Showing interstitial ad"))) return;
      await waitFor(seen, (l) => l.includes("Interstitial ad full screen content opened"), "advert", 10000);
      const closed = (l) => l.includes("Interstitial ad full screen content closed");
      await on.waitForTimeout(3000);
      for (let attempt = 0; attempt < 30 && !seen.some(closed); ++attempt) {
        await tap(326 / 360, 33 / 640, on);  // the advert's close button, once its countdown is over
        await on.waitForTimeout(500);
      }
      await waitFor(seen, closed, "advert closed", 1000);
    };
    const battle = await waitFor(lines, sceneLine("Battle\\d+"), "battle scene", 30000);
    await waitFor(lines, (l) => /^nav: mesh (built|kept)/.test(l), "battle navigation mesh", 30000);
    await closeAdvert(page, lines);
    // Hold to fire for a second and a half: the mobs run on the navigation mesh.
    const cdp = await context.newCDPSession(page);
    const finger = [{ x: width / 2, y: Math.round(height * 0.7) }];
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: finger });
    for (let i = 0; i < 15; ++i) {
      await page.waitForTimeout(100);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: finger });
    }
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await page.waitForTimeout(1000);
    timings.battleMs = Date.now() - t0;
    await checkPicture(page, path.join(shotDir, "web-battle.png"), "battle", 64);
    console.log("browser-test: " + battle);

    // Turned to landscape and back: the drawing buffer follows the viewport at the pixel ratio.
    const canvasSize = () => page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    await page.setViewportSize({ width: height, height: width });
    await page.waitForTimeout(500);
    const turned = await canvasSize();
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(500);
    const back = await canvasSize();
    if (turned[0] !== 2 * height || turned[1] !== 2 * width || back[0] !== 2 * width || back[1] !== 2 * height)
      throw new Error(`the canvas did not follow the turns: ${turned} then ${back}`);
    console.log(`browser-test: the canvas follows rotation (${turned.join("x")}, then ${back.join("x")})`);
    await checkShapes(page, lines, shotDir, { width, height });

    // Installing: the manifest as the browser reads it, and nothing in the way of installing the page.
    const manifest = await cdp.send("Page.getAppManifest");
    const parsed = JSON.parse(manifest.data || "{}");
    const problems = (manifest.errors || []).map((e) => e.message);
    const iconOf = (purpose, size) => (parsed.icons || []).some((i) => (i.purpose || "any") === purpose && i.sizes === size);
    if (!parsed.name || !parsed.short_name) problems.push("no name or short name");
    if (!["fullscreen", "standalone"].includes(parsed.display)) problems.push(`display ${parsed.display}`);
    if (parsed.orientation !== "portrait") problems.push(`orientation ${parsed.orientation}`);
    if (!parsed.theme_color || !parsed.background_color) problems.push("no theme or background colour");
    if (!iconOf("any", "192x192") || !iconOf("any", "512x512") || !iconOf("maskable", "512x512")) problems.push("icons");
    for (const icon of parsed.icons || []) {
      const size = execFileSync("identify", ["-format", "%wx%h", path.join(buildDir, icon.src)]).toString();
      if (size !== icon.sizes) problems.push(`${icon.src} is ${size}, not ${icon.sizes}`);
    }
    const installable = await cdp.send("Page.getInstallabilityErrors");
    for (const e of installable.installabilityErrors) problems.push(`not installable: ${e.errorId}`);
    if (problems.length) throw new Error("the manifest: " + problems.join("; "));
    console.log(`browser-test: the manifest is valid and the page installable (${manifest.url})`);

    // The offline copy: the worker runs, its cache is this build's and holds every file of it.
    const sw = fs.readFileSync(path.join(buildDir, "sw.js"), "utf8");
    const build = /const BUILD = "([0-9a-f]+)"/.exec(sw)[1];
    const files = Object.keys(JSON.parse(/const FILES = (\{[\s\S]*?\});/.exec(sw)[1]));
    const cached = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      const names = await caches.keys();
      const cache = await caches.open(names[0]);
      return { state: registration.active.state, names, files: (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)) };
    });
    const missing = files.filter((f) => !cached.files.includes(f));
    if (cached.names.join() !== "fortfall-" + build || missing.length)
      throw new Error(`the offline copy: caches ${cached.names}, build ${build}, missing ${missing.join(", ")}`);
    figures.firstVisitBytes = serve.bytesSent;
    console.log(`browser-test: the service worker is ${cached.state} with all ${files.length} files of build ${build} ` +
                `(the first visit took ${figures.firstVisitBytes} bytes with the worker's copy)`);

    // A reload keeps the save: straight to the home screen, and the file holds what the first visit wrote.
    const keys = ["Sound", "Vibration", "Loading", "LevelCount", "Biome", "TotalCoin", "Cannon"];
    const firstSave = await readSave(page, tmp);
    const consentSaved = await page.evaluate(() => { try { return FS.readFile("/save/consent.txt", { encoding: "utf8" }); } catch (e) { return null; } });
    if (!consentSaved) throw new Error("the consent was not saved in /save/consent.txt");
    await page.waitForTimeout(300);  // the last write-back to IndexedDB
    lines.splice(0, lines.length);
    const tReload = Date.now();
    await page.reload();
    await waitFor(lines, sceneLine("Home"), "home scene after the reload", 30000);
    timings.reloadMs = Date.now() - tReload;
    const reloaded = await readSave(page, tmp);
    const lost = keys.filter((k) => k in firstSave.prefs && reloaded.prefs[k] !== firstSave.prefs[k]);
    if (lost.length) throw new Error(`the reload lost the saved ${lost.join(", ")}`);
    if (lines.some((l) => l.includes("Consent service: status required")))
      throw new Error("after the reload the game asked for consent again: the save did not survive");
    console.log(`browser-test: the save survived the reload (${Object.keys(reloaded.prefs).length} keys)`);

    // Two tabs. The first turns the sound off; a second one offers to take over and, on a tap, plays with
    // that change; the first stops and writes nothing more; the second turns vibration off.
    // The frames the game runs (the loop calls postMainLoop after each).
    await page.evaluate(() => { window.__frames = 0; Module.postMainLoop = () => { window.__frames += 1; }; });
    await page.waitForTimeout(6000);  // the loading screen
    for (let attempt = 0; attempt < 20 && !lines.some((l) => l.includes("Button 'SoundOn' clicked")); ++attempt) {
      await tap(298 / 360, 66 / 640);  // SOUND ON, top right
      await page.waitForTimeout(500);
    }
    await waitFor(lines, (l) => l.includes("Button 'SoundOn' clicked"), "the sound switch", 1000);
    await page.waitForTimeout(300);
    const b = await open(url);
    await waitFor(b.lines, (l) => l.startsWith("one game: the game is open in another tab"), "the second tab's offer", 30000);
    const offerShot = path.join(shotDir, "web-other-tab.png");
    await checkPicture(b.page, offerShot, "the second tab's offer", 8);
    if (lines.some((l) => l.startsWith("one game: stopped")) || (await page.evaluate(() => !!Module.fortfallStopped)))
      throw new Error("the first tab stopped before the second took over");
    await b.page.click("#elsewhere-play");
    await waitFor(lines, (l) => l.startsWith("one game: stopped"), "the first tab stopping", 10000);
    await waitFor(b.lines, sceneLine("Home"), "home scene in the second tab", 30000);
    const sound = await waitFor(b.lines, (l) => l === "Sound On" || l === "Sound Off", "the second tab's sound setting", 10000);
    if (sound !== "Sound Off") throw new Error("the second tab did not get the first one's sound switch");
    const stoppedAt = await page.evaluate(() => [window.__frames, window.__idbWrites.puts]);
    await b.page.waitForTimeout(6000);  // the loading screen
    for (let attempt = 0; attempt < 20 && !b.lines.some((l) => l.includes("Button 'VibrationOn' clicked")); ++attempt) {
      await tap(298 / 360, 103 / 640, b.page);  // VIBRATE ON
      await b.page.waitForTimeout(500);
    }
    await waitFor(b.lines, (l) => l.includes("Button 'VibrationOn' clicked"), "the vibration switch", 1000);
    // The first tab in front again: its notice, no frame and no write however it is tapped.
    await page.bringToFront();
    await tap(0.5, 0.5);
    await page.waitForTimeout(500);
    const stoppedNow = await page.evaluate(() => [window.__frames, window.__idbWrites.puts]);
    if (stoppedNow[0] !== stoppedAt[0] || stoppedNow[1] !== stoppedAt[1])
      throw new Error(`the first tab went on after the hand-over: frames ${stoppedAt[0]} -> ${stoppedNow[0]}, writes ${stoppedAt[1]} -> ${stoppedNow[1]}`);
    await page.close();
    await b.page.bringToFront();
    console.log("browser-test: a second tab took over on a tap; the first stopped and wrote nothing more");

    // Offline: the server gone and the network off, a reload plays from the worker's copy with both tabs' changes.
    offline = true;
    await context.setOffline(true);
    b.lines.splice(0, b.lines.length);
    await b.page.reload();
    // Offline the consent service cannot be asked: the game's own panel asks again (once), then home.
    await waitFor(b.lines, sceneLine("Consent"), "consent scene offline", 30000);
    const accepted = (l) => l.includes("Button 'AcceptButton' clicked");
    for (let attempt = 0; attempt < 30 && !b.lines.some(sceneLine("Home")) && !b.lines.some(accepted); ++attempt) {
      await b.page.waitForTimeout(500);
      await tap(0.5, 377 / 640, b.page);  // ACCEPT
    }
    await waitFor(b.lines, sceneLine("Home"), "home scene offline", 30000);
    const both = await readSave(b.page, tmp);
    if (both.prefs.Sound !== "0" || both.prefs.Vibration !== "0")
      throw new Error(`a tab's change was lost: Sound ${both.prefs.Sound}, Vibration ${both.prefs.Vibration}`);
    await b.page.waitForTimeout(6000);
    for (let attempt = 0; attempt < 30 && !b.lines.some(played); ++attempt) {
      await tap(0.5, 536 / 640, b.page);
      await b.page.waitForTimeout(700);
    }
    await waitFor(b.lines, sceneLine("Battle\\d+"), "battle scene offline", 30000);
    await waitFor(b.lines, (l) => /^nav: mesh (built|kept)/.test(l), "battle navigation mesh offline", 30000);
    console.log("browser-test: offline, a reload plays from the service worker; both tabs' changes are kept (Sound 0, Vibration 0)");
    await b.page.close();
    await context.setOffline(false);
    offline = false;

    // One level, played by the bot: what it writes to IndexedDB, from the battle's start to its outcome.
    const c = await open(base + "?args=--autoplay");
    await waitFor(c.lines, sceneLine("Battle\\d+"), "the bot's battle", 60000);
    const atStart = await c.page.evaluate(() => ({ ...window.__idbWrites }));
    const levelStart = Date.now();
    const outcome = await waitFor(c.lines, (l) => l === "Faileddd" || l === "Level updated" || l === "Level Reset", "the level's outcome", 180000);
    if (outcome === "Faileddd") {
      await c.page.waitForTimeout(4000);  // the fail panel (its retry shows an advert that waits for a tap)
    } else {
      const won = c.lines.indexOf(outcome);  // then the win sequence banks the reward and the bot goes home
      await waitFor(c.lines, (l, i) => i > won && sceneLine("Home")(l), "home after the win", 60000);
    }
    await c.page.waitForTimeout(1000);
    const atEnd = await c.page.evaluate(() => ({ ...window.__idbWrites }));
    figures.levelWriteBytes = atEnd.bytes - atStart.bytes;
    figures.levelWrites = atEnd.puts - atStart.puts;
    const level = await readSave(c.page, tmp);
    if (figures.levelWriteBytes > LEVEL_WRITE_BUDGET)
      throw new Error(`one level wrote ${figures.levelWriteBytes} bytes to IndexedDB, over its ${LEVEL_WRITE_BUDGET}`);
    if (level.journal !== "rollback" || level.names.some((n) => n.endsWith("-wal")))
      throw new Error(`the save is not one file with a rollback journal: ${level.journal}, ${level.names}`);
    // Whatever the bot made of the level: nothing but the save's file went, at most one write in two seconds.
    const seconds = (Date.now() - levelStart) / 1000;
    if (atEnd.largest > level.bytes || figures.levelWrites > seconds / 2 + 3)
      throw new Error(`IndexedDB got ${figures.levelWrites} writes in ${seconds.toFixed(0)} s, the largest ${atEnd.largest} bytes ` +
                      `(the save is ${level.bytes})`);
    console.log(`browser-test: one level (${outcome === "Faileddd" ? "lost" : "won"}) wrote ${figures.levelWriteBytes} bytes ` +
                `to IndexedDB in ${figures.levelWrites} writes (budget ${LEVEL_WRITE_BUDGET}); the save is ${level.bytes} bytes, ` +
                `${level.journal} journal`);
    await c.page.close();

    // The next build: fetched by the worker while the old one plays, taken over whole on the next visit.
    const next = path.join(tmp, "next");
    fs.cpSync(buildDir, next, { recursive: true });
    const html = path.join(next, "index.html");
    fs.writeFileSync(html, fs.readFileSync(html, "utf8").replace("<title>", '<meta name="fortfall-next" content="1"><title>'));
    fs.rmSync(path.join(next, "index.html.br"));
    fs.rmSync(path.join(next, "index.html.gz"));
    execFileSync("node", [path.join(__dirname, "pack-build.cjs"), next, "--no-compress"]);
    const nextBuild = /const BUILD = "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(next, "sw.js"), "utf8"))[1];
    serve.root = path.resolve(next);
    const d = await open(url);
    await waitFor(d.lines, sceneLine("Home"), "home on the visit that finds the next build", 30000);
    const during = await d.page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      for (let i = 0; i < 100 && !registration.waiting; ++i) await new Promise((r) => setTimeout(r, 100));
      return { next: !!document.querySelector("meta[name=fortfall-next]"), waiting: !!registration.waiting,
               caches: await caches.keys() };
    });
    if (during.next || !during.waiting || !during.caches.includes("fortfall-" + build))
      throw new Error(`while the old build plays: ${JSON.stringify(during)}`);
    await d.page.close();
    // The waiting worker takes over once the last page of the old build is gone, which the browser does
    // a moment after the page closes: the next visit is given that moment.
    let afterUpdate = null;
    for (let visit = 1; visit <= 5; ++visit) {
      await new Promise((resolve) => setTimeout(resolve, 500));
      const e = await open(url);
      await waitFor(e.lines, sceneLine("Home"), "home on the next visit", 30000);
      afterUpdate = await e.page.evaluate(async () => ({
        next: !!document.querySelector("meta[name=fortfall-next]"), caches: await caches.keys() }));
      await e.page.close();
      if (afterUpdate.next) break;
    }
    if (!afterUpdate.next || afterUpdate.caches.join() !== "fortfall-" + nextBuild)
      throw new Error(`the next visit: ${JSON.stringify(afterUpdate)}`);
    console.log(`browser-test: a new build waits while the old one plays and takes over whole on the next visit (${build} -> ${nextBuild})`);

    const errors = allLines.filter((l) => /^PAGE ERROR|Aborted|RuntimeError|navigation mesh not built/.test(l));
    if (errors.length) throw new Error("page errors: " + errors.join("; "));
    if (consoleErrors.length) throw new Error(`console errors in a clean run: ${consoleErrors.slice(0, 5).join("; ")}`);
    console.log(`browser-test: ${allLines.length} console lines, none of them an error`);
    console.log(`browser-test: ok ${JSON.stringify(timings)} ${JSON.stringify(figures)}`);
  } catch (e) {
    failure = e;
  } finally {
    await context.close();
    server.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  if (failure) {
    console.error("browser-test: FAIL " + failure.message);
    process.exit(1);
  }
})();
