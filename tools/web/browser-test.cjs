// The browser build played as a phone's player would, in the system's headless Chromium: a 360 x 640
// viewport at device pixel ratio 2 with touch, a fresh profile. Serves build/web on 127.0.0.1, waits for
// the consent scene and taps CONSENT, checks the home screen renders (a screenshot of many colours),
// taps PLAY, checks the battle scene loaded (the page's console line) and renders, then reloads the page
// and checks the save survived: the game goes straight to the home screen (the consent is saved) and the
// preference file still holds what the first visit wrote.
// Usage: node browser-test.cjs BUILD_DIR SCREENSHOT_DIR   (FORTFALL_WEB_NODE_MODULES: playwright-core)
"use strict";
const http = require("http");
const fs = require("fs");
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

const sceneLine = (name) => (l) => new RegExp(`^web: scene \\d+ ${name} shown`).test(l);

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

// The save keys the preference file holds, read from the page's file system.
function savedKeys(page, keys) {
  return page.evaluate((keys) => {
    let text = "";
    try {
      const bytes = FS.readFile("/save/prefs.sqlite");
      for (let i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
      try {
        const wal = FS.readFile("/save/prefs.sqlite-wal");
        for (let i = 0; i < wal.length; ++i) text += String.fromCharCode(wal[i]);
      } catch (e) {}
    } catch (e) {
      return null;
    }
    return keys.filter((k) => text.includes(k));
  }, keys);
}

(async () => {
  const server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  // The layout block (checkShapes) reads the game's layout check from the console.
  const url = `http://127.0.0.1:${server.address().port}/?args=` + encodeURIComponent("--layout-report /tmp/layout.json");
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // Chromium refuses root otherwise
  const t0 = Date.now();
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args });
  const timings = {};
  let failure = null;
  const lines = [];
  try {
    const width = 360, height = 640;
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    page.on("console", (m) => lines.push(m.text()));
    page.on("pageerror", (e) => lines.push("PAGE ERROR " + e.message));
    const tap = (fx, fy) => page.touchscreen.tap(Math.round(width * fx), Math.round(height * fy));

    // A fresh save starts on the consent scene.
    await page.goto(url);
    await waitFor(lines, sceneLine("Consent"), "consent scene", 60000);
    timings.consentMs = Date.now() - t0;
    await waitFor(lines, (l) => l === "loaded", "consent form", 30000);
    await page.waitForTimeout(1000);  // the form slides in
    await tap(0.5, 376 / 640);  // CONSENT
    await waitFor(lines, (l) => l.includes("Button 'ConsentButton' clicked"), "consent tap", 10000);
    const clicks = lines.filter((l) => l.includes("Button 'ConsentButton' clicked")).length;
    if (clicks !== 1) throw new Error(`one tap clicked CONSENT ${clicks} times`);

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

    const battle = await waitFor(lines, sceneLine("Battle\\d+"), "battle scene", 30000);
    await waitFor(lines, (l) => /^nav: mesh (built|kept)/.test(l), "battle navigation mesh", 30000);
    // PLAY shows a full-screen advert first; its close button comes after a 3 s countdown.
    if (lines.some((l) => l.startsWith("Showing interstitial ad"))) {
      await waitFor(lines, (l) => l.includes("Interstitial ad full screen content opened"), "advert", 10000);
      const closed = (l) => l.includes("Interstitial ad full screen content closed");
      await page.waitForTimeout(3000);
      for (let attempt = 0; attempt < 30 && !lines.some(closed); ++attempt) {
        await tap(326 / 360, 33 / 640);  // the advert's close button, once its countdown is over
        await page.waitForTimeout(500);
      }
      await waitFor(lines, closed, "advert closed", 1000);
    }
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

    const keys = ["Sound", "Vibration", "Loading", "LevelCount", "Biome", "TotalCoin", "Cannon"];
    const before = await savedKeys(page, keys);
    if (!before || before.length === 0) throw new Error(`the preference file holds no save key before the reload`);
    const consentSaved = await page.evaluate(() => { try { return FS.readFile("/save/consent.txt", { encoding: "utf8" }); } catch (e) { return null; } });
    if (!consentSaved) throw new Error("the consent was not saved in /save/consent.txt");
    await page.waitForTimeout(300);  // the last write-back to IndexedDB

    const firstVisit = lines.splice(0, lines.length);
    const tReload = Date.now();
    await page.reload();
    const first = await waitFor(lines, (l) => /^web: scene \d+ /.test(l), "a scene after the reload", 60000);
    await waitFor(lines, sceneLine("Home"), "home scene after the reload", 30000);
    timings.reloadMs = Date.now() - tReload;
    void first;
    const after = await savedKeys(page, keys);
    const lost = before.filter((k) => !(after || []).includes(k));
    if (lost.length) throw new Error(`the reload lost the saved ${lost.join(", ")}`);
    if (lines.some((l) => l.includes("Consent service: status required")))
      throw new Error("after the reload the game asked for consent again: the save did not survive");
    console.log(`browser-test: the save survived the reload (${after.join(", ")})`);
    const errors = firstVisit.concat(lines).filter((l) => /^PAGE ERROR|Aborted|RuntimeError|navigation mesh not built/.test(l));
    if (errors.length) throw new Error("page errors: " + errors.join("; "));
    console.log(`browser-test: ok ${JSON.stringify(timings)}`);
  } catch (e) {
    failure = e;
  } finally {
    await browser.close();
    server.close();
  }
  if (failure) {
    console.error("browser-test: FAIL " + failure.message);
    process.exit(1);
  }
})();
