// The game's offline copy: every file of one build, checked against the build's own digests and kept in
// a cache named for the build, so that the game starts with no network and a page never mixes files of
// two builds. A new build is fetched whole beside the old one while the old one plays (a changed sw.js is
// a new build); it takes over once no page of the old one is open, on the next visit, and the old copy
// goes. tools/web/pack-build.cjs writes BUILD and FILES.
"use strict";
const BUILD = "@BUILD@";
const FILES = "@FILES@";  // name -> SHA-256 of its bytes, in hex
const CACHE = "fortfall-" + BUILD;
const TYPES = { html: "text/html", js: "text/javascript", mjs: "text/javascript", wasm: "application/wasm",
                data: "application/octet-stream", png: "image/png", webmanifest: "application/manifest+json" };

function typeOf(name) {
  return TYPES[name.slice(name.lastIndexOf(".") + 1)] || "application/octet-stream";
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

// Every file, from the server (past the HTTP cache's freshness), each checked against this build's digest:
// a server half-way through an update fails the install, which the browser tries again on a later visit.
async function fetchBuild() {
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(Object.entries(FILES).map(async ([name, digest]) => {
      const response = await fetch(new Request(name, { cache: "no-cache" }));
      if (!response.ok) throw new Error(`${name}: the server answered ${response.status}`);
      const body = await response.arrayBuffer();
      const got = hex(await crypto.subtle.digest("SHA-256", body));
      if (got !== digest) throw new Error(`${name} is not the file of build ${BUILD}`);
      await cache.put(name, new Response(body, { headers: { "Content-Type": typeOf(name) } }));
    }));
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

self.addEventListener("install", (event) => event.waitUntil(fetchBuild()));

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) =>
    Promise.all(names.filter((n) => n.startsWith("fortfall-") && n !== CACHE).map((n) => caches.delete(n)))));
});

// A file of the build comes from the copy; anything else (another site, a file this build does not have)
// from the network as it would without a worker.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length) || "index.html";
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(name))
    .then((copy) => copy || fetch(request)));
});
