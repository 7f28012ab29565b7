// What the browser runners share: the static file server of a build folder (tools/web/serve.cjs is it on
// its own), the wait for a console line, and playwright-core from the cached npm folder.
"use strict";
const fs = require("fs");
const path = require("path");
const { createRequire } = require("module");

const types = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".png": "image/png", ".webmanifest": "application/manifest+json" };
// Pre-compressed copies beside a file (tools/web/pack-build.cjs), best first.
const encodings = [["br", ".br"], ["gzip", ".gz"]];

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

// A request handler serving the files of `root` only (a request never leaves it); "/" is `index`. A file's
// pre-compressed copy goes to a browser that accepts its encoding. Every answer is revalidated (ETag), so
// a new build is seen at once and an unchanged file costs a 304. `handler.bytesSent` counts the bytes of
// the bodies sent; `handler.root` may be changed to serve another folder from then on.
function staticFiles(root, index) {
  const handler = (req, res) => {
    const root = handler.root;
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    } catch (e) {
      res.writeHead(400);
      res.end();
      return;
    }
    const file = path.resolve(root, "." + (name === "/" ? "/" + index : name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile() ||
        (req.method !== "GET" && req.method !== "HEAD")) {
      res.writeHead(req.method === "GET" || req.method === "HEAD" ? 404 : 405);
      res.end();
      return;
    }
    const accepted = String(req.headers["accept-encoding"] || "").split(",").map((e) => e.trim().split(";")[0]);
    let send = file;
    let encoding = null;
    for (const [name, suffix] of encodings) {
      if (accepted.includes(name) && fs.existsSync(file + suffix)) {
        send = file + suffix;
        encoding = name;
        break;
      }
    }
    const stat = fs.statSync(send);
    const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${encoding ? "-" + encoding : ""}"`;
    const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache",
                      "ETag": etag, "Vary": "Accept-Encoding" };
    if (encoding) headers["Content-Encoding"] = encoding;
    if (req.headers["if-none-match"] === etag) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    headers["Content-Length"] = stat.size;
    res.writeHead(200, headers);
    if (req.method === "HEAD") {
      res.end();
      return;
    }
    handler.bytesSent += stat.size;
    fs.createReadStream(send).pipe(res);
  };
  handler.root = path.resolve(root);
  handler.bytesSent = 0;
  return handler;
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
