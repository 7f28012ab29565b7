// Finishes a browser build folder for serving (scripts/build-web runs it last): the service worker
// (tools/web/page/sw.js) with the build's files and their SHA-256 digests, named for the build by the
// digest of that list, and a pre-compressed copy of each file that compresses (NAME.br, brotli at its
// best, and NAME.gz, gzip -9) for a server to send to a browser that accepts it (tools/web/serve.cjs).
// Prints one line per file: its bytes, then the bytes of each copy.
// Usage: node pack-build.cjs BUILD_DIR [--no-compress]   (--no-compress: the service worker only)
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const [dir, option] = process.argv.slice(2);
const compress = option !== "--no-compress";
if (!dir || (option && compress)) {
  console.error("usage: node pack-build.cjs BUILD_DIR [--no-compress]");
  process.exit(2);
}
const compressible = new Set([".html", ".js", ".mjs", ".wasm", ".data", ".webmanifest", ".json"]);

function filesIn(root, sub = "") {
  const out = [];
  for (const entry of fs.readdirSync(path.join(root, sub), { withFileTypes: true })) {
    const name = sub ? `${sub}/${entry.name}` : entry.name;
    if (entry.isDirectory()) out.push(...filesIn(root, name));
    else if (entry.isFile() && name !== "sw.js" && !/\.(gz|br)$/.test(name)) out.push(name);
  }
  return out.sort();
}

const files = {};
for (const name of filesIn(dir)) {
  const bytes = fs.readFileSync(path.join(dir, name));
  files[name] = crypto.createHash("sha256").update(bytes).digest("hex");
  let line = `${name} ${bytes.length}`;
  if (compress && compressible.has(path.extname(name))) {
    const br = zlib.brotliCompressSync(bytes, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
    const gz = zlib.gzipSync(bytes, { level: 9 });
    fs.writeFileSync(path.join(dir, name + ".br"), br);
    fs.writeFileSync(path.join(dir, name + ".gz"), gz);
    line += ` br ${br.length} gz ${gz.length}`;
  }
  console.log(line);
}
const build = crypto.createHash("sha256").update(JSON.stringify(files)).digest("hex").slice(0, 16);
const template = fs.readFileSync(path.join(__dirname, "page", "sw.js"), "utf8");
if (!template.includes('"@BUILD@"') || !template.includes('"@FILES@"')) {
  console.error("pack-build: tools/web/page/sw.js has lost its @BUILD@ or @FILES@ place");
  process.exit(1);
}
fs.writeFileSync(path.join(dir, "sw.js"),
  template.replace('"@BUILD@"', JSON.stringify(build)).replace('"@FILES@"', JSON.stringify(files, null, 1)));
console.log(`build ${build}: ${Object.keys(files).length} files in sw.js`);
