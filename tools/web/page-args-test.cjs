// The page's command line (?args=...) can come from any link: the game must refuse the flags a page may
// not give (any that names a file, but a report under /tmp/), say so in one line, and start as it does
// without arguments, the save untouched. Each case in a fresh headless Chromium context.
// Usage: node page-args-test.cjs BUILD_DIR   (FORTFALL_WEB_NODE_MODULES: playwright-core)
"use strict";
const http = require("http");

const [buildDir] = process.argv.slice(2);
if (!buildDir) {
  console.error("usage: node page-args-test.cjs BUILD_DIR");
  process.exit(2);
}
const runner = require("./page-runner.cjs");
const chromium = runner.chromium("page-args-test");

const CASES = [
  { args: "--report /save/prefs.sqlite --seconds 0.1", refusal: "--report in a page writes to the console (-) or under /tmp/" },
  { args: "--autoplay --prefs /tmp/other.sqlite", refusal: "--prefs cannot be given to the game in a page" },
  { args: "--report /tmp/../save/prefs.sqlite", refusal: "--report in a page writes to the console (-) or under /tmp/" },
];

(async () => {
  const server = http.createServer(runner.staticFiles(buildDir, "index.html"));
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args });
  let failure = null;
  try {
    for (const c of CASES) {
      const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      const page = await context.newPage();
      const lines = [];
      page.on("console", (m) => lines.push(m.text()));
      page.on("pageerror", (e) => lines.push("PAGE ERROR " + e.message));
      await page.goto(url + "?args=" + encodeURIComponent(c.args));
      // Started as without arguments: the consent scene of a fresh save, and the game runs on.
      await runner.waitFor(lines, (l) => /^web: scene \d+ Consent shown/.test(l), (l) => l.startsWith("PAGE ERROR"),
                           `the consent scene (${c.args})`, 60000);
      await page.waitForTimeout(500);
      const refusals = lines.filter((l) => l.includes("web: the page's arguments are ignored"));
      if (refusals.length !== 1 || !refusals[0].includes(c.refusal))
        throw new Error(`${c.args}: expected one refusal naming "${c.refusal}", got: ${refusals.join(" | ") || "none"}`);
      if (lines.some((l) => l.startsWith("web: the game ended")))
        throw new Error(`${c.args}: the game ended; the refused arguments were used`);
      const head = await page.evaluate(() => {
        try { return String.fromCharCode.apply(null, FS.readFile("/save/prefs.sqlite").slice(0, 15)); } catch (e) { return null; }
      });
      if (head !== null && head !== "SQLite format 3") throw new Error(`${c.args}: the save is no longer a database`);
      console.log(`page-args-test: refused "${c.args}" with one line and played on`);
      await context.close();
    }
  } catch (e) {
    failure = e;
  } finally {
    await browser.close();
    server.close();
  }
  if (failure) {
    console.error("page-args-test: FAIL " + failure.message);
    process.exit(1);
  }
  console.log("page-args-test: ok");
})();
