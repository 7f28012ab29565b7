// What the browser runners share: the static file server of a build folder, the wait for a console line,
// and playwright-core from the cached npm folder.
"use strict";
const fs = require("fs");
const path = require("path");
const { createRequire } = require("module");

const types = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream" };

// playwright-core's chromium, from FORTFALL_WEB_NODE_MODULES (scripts/install-web-deps prints it); `who`
// names the runner in the error line.
function chromium(who) {
  const modules = process.env.FORTFALL_WEB_NODE_MODULES;
  if (!modules) {
    console.error(`${who}: FORTFALL_WEB_NODE_MODULES is not set (scripts/install-web-deps prints it)`);
    process.exit(2);
  }
  return createRequire(path.join(modules, "noop.js"))("playwright-core").chromium;
}

// A request handler serving the files of `root` only (a request never leaves it); "/" is `index`.
function staticFiles(root, index) {
  root = path.resolve(root);
  return (req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    } catch (e) {
      res.writeHead(400);
      res.end();
      return;
    }
    const file = path.resolve(root, "." + (name === "/" ? "/" + index : name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-store" });
    fs.createReadStream(file).pipe(res);
  };
}

// Resolves with the first line of `lines` passing `test`; fails on a line passing `failed`, or after `ms`.
function waitFor(lines, test, failed, what, ms) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const timer = setInterval(() => {
      const failure = lines.find(failed);
      const hit = lines.find(test);
      if (failure || hit || Date.now() - started > ms) {
        clearInterval(timer);
        if (hit && !failure) resolve(hit);
        else reject(new Error(failure || `no ${what} within ${ms} ms; console:\n  ${lines.join("\n  ")}`));
      }
    }, 25);
  });
}

module.exports = { chromium, staticFiles, waitFor };
