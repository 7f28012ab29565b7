// Serves a browser build folder as the game needs it: each file's pre-compressed copy to a browser that
// accepts it, revalidated answers, nothing outside the folder. For a phone on the same network, or
// localhost. Usage: node tools/web/serve.cjs [BUILD_DIR] [PORT] [ADDRESS]   (build/web, 8000, 0.0.0.0)
"use strict";
const http = require("http");
const { staticFiles } = require("./page-runner.cjs");

const [dir = "build/web", port = "8000", address = "0.0.0.0"] = process.argv.slice(2);
http.createServer(staticFiles(dir, "index.html")).listen(Number(port), address, () => {
  console.log(`serving ${dir} on http://${address}:${port}/ (Ctrl-C stops)`);
});
