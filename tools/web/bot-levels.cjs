// The bot on every level in the browser build and on the desktop, compared: each level played as
// tools/scenes/measure_levels.py plays it (a short first run makes the save, its "LevelCount" is set to
// the level, then the bot plays scene b + 1 headless until the outcome), in a fresh headless Chromium
// context per level, and with the desktop program on a save of its own. Prints one line per level and
// exits 1 when an outcome, the coins or the forts fallen differ (frames, diamonds and peak agents may differ by
// the compilers' maths). Not part of make test (about a minute); scripts/web-test plays one level.
// Usage: node bot-levels.cjs BUILD_DIR DESKTOP_APP [OUT_DIR [BIOME:LEVEL ...]]   (default: all 15 levels;
//        FORTFALL_WEB_NODE_MODULES: playwright-core)
"use strict";
const http = require("http");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");

const [buildDir, desktopApp, outArg, ...only] = process.argv.slice(2);
if (!buildDir || !desktopApp) {
  console.error("usage: node bot-levels.cjs BUILD_DIR DESKTOP_APP [OUT_DIR]");
  process.exit(2);
}
const runner = require("./page-runner.cjs");
const chromium = runner.chromium("bot-levels");
const out = outArg || fs.mkdtempSync(path.join(os.tmpdir(), "fortfall-bot-levels-"));
fs.mkdirSync(out, { recursive: true });
const LEVELS = [];
for (let b = 0; b < 3; ++b) for (let l = 0; l < 5; ++l) if (!only.length || only.includes(`${b}:${l}`)) LEVELS.push([b, l]);
const KEYS = ["outcome", "coins", "diamonds", "fortsFallen", "frames", "peakAgents"];
const MUST_MATCH = ["outcome", "coins", "fortsFallen"];

// Sets the save's "LevelCount" (the game's own row format) in the SQLite files of `dir`.
function setLevelCount(dir, level) {
  execFileSync("python3", ["-c", `import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT OR REPLACE INTO prefs VALUES ('LevelCount', 'int', ?)", (int(sys.argv[2]),))
db.commit()
db.close()`, path.join(dir, "prefs.sqlite"), String(level)]);
}

function playDesktop(b, l) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "fortfall-bot-desktop-"));
  const prefs = path.join(dir, "prefs.sqlite");
  const env = Object.assign({}, process.env, { SDL_AUDIODRIVER: "dummy" });
  const run = (args) => execFileSync(desktopApp, ["--headless", "--prefs", prefs].concat(args), { env, stdio: "ignore" });
  run(["--scene", String(b + 1), "--seconds", "0.1"]);
  setLevelCount(dir, l);
  const report = path.join(dir, "report.json");
  run(["--scene", String(b + 1), "--until", "outcome", "--seconds", "200", "--report", report, "--autoplay"]);
  const result = JSON.parse(fs.readFileSync(report, "utf8"));
  fs.rmSync(dir, { recursive: true, force: true });
  return result;
}

async function playBrowser(browser, url, b, l) {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("PAGE ERROR " + e.message));
  const ended = (l) => l.startsWith("web: the game ended");
  const waitEnd = (what, ms) => runner.waitFor(lines, ended, (x) => x.startsWith("PAGE ERROR"), what, ms);
  const go = (args) => page.goto(url + "?args=" + encodeURIComponent(args.join(" ")));
  try {
    await go(["--headless", "--scene", String(b + 1), "--seconds", "0.1"]);
    await waitEnd("the first short run", 60000);
    // The save as the game left it, with "LevelCount" set as on the desktop, goes back into the page.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "fortfall-bot-page-"));
    const files = await page.evaluate(() => {
      const read = (name) => { try { return Array.from(FS.readFile("/save/" + name)); } catch (e) { return null; } };
      return { db: read("prefs.sqlite"), wal: read("prefs.sqlite-wal") };
    });
    if (!files.db) throw new Error("the first run left no save");
    fs.writeFileSync(path.join(dir, "prefs.sqlite"), Buffer.from(files.db));
    if (files.wal) fs.writeFileSync(path.join(dir, "prefs.sqlite-wal"), Buffer.from(files.wal));
    setLevelCount(dir, l);
    const db = Array.from(fs.readFileSync(path.join(dir, "prefs.sqlite")));
    fs.rmSync(dir, { recursive: true, force: true });
    await page.evaluate((db) => new Promise((resolve, reject) => {
      for (const name of ["prefs.sqlite-wal", "prefs.sqlite-shm"]) { try { FS.unlink("/save/" + name); } catch (e) {} }
      FS.writeFile("/save/prefs.sqlite", new Uint8Array(db));
      FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
    }), db);
    lines.length = 0;
    await go(["--headless", "--autoplay", "--scene", String(b + 1), "--until", "outcome", "--seconds", "200",
              "--report", "/tmp/report.json"]);
    await waitEnd("the bot's level", 600000);
    const text = await page.evaluate(() => FS.readFile("/tmp/report.json", { encoding: "utf8" }));
    return JSON.parse(text);
  } finally {
    await context.close();
  }
}

(async () => {
  const server = http.createServer(runner.staticFiles(buildDir, "index.html"));
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args });
  let differ = 0;
  try {
    console.log(`level  ${KEYS.map((k) => k.padEnd(22)).join("")}(desktop / browser)`);
    for (const [b, l] of LEVELS) {
      const desktop = playDesktop(b, l);
      const t = Date.now();
      const web = await playBrowser(browser, url, b, l);
      fs.writeFileSync(path.join(out, `b${b}l${l}.desktop.json`), JSON.stringify(desktop, null, 1));
      fs.writeFileSync(path.join(out, `b${b}l${l}.browser.json`), JSON.stringify(web, null, 1));
      const bad = MUST_MATCH.filter((k) => JSON.stringify(desktop[k]) !== JSON.stringify(web[k]));
      if (bad.length) ++differ;
      console.log(`b${b} l${l}  ${KEYS.map((k) => `${desktop[k]} / ${web[k]}`.padEnd(22)).join("")}` +
                  `${bad.length ? "DIFFERS: " + bad.join(", ") : "same"} (${((Date.now() - t) / 1000).toFixed(1)} s in the page)`);
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`bot-levels: ${LEVELS.length - differ} of ${LEVELS.length} levels alike (reports in ${out})`);
  process.exit(differ ? 1 : 0);
})().catch((e) => {
  console.error("bot-levels: FAIL " + e.message);
  process.exit(1);
});
