# The two commands of the README: `make play` and `make test`. Everything else is CMake presets.
SHELL := /bin/bash
JOBS ?= $(shell nproc)

.PHONY: play test deps build bench soak check-scenes clean

deps:
	@scripts/install-deps

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

play: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target fortfall
	@scripts/play

test: deps
	@tools/scenes/build_scenes.py --check || { echo "make test: assets/scenes differs from what tools/scenes/build_scenes.py makes; run it" >&2; exit 1; }
	@cmake --preset ci >/dev/null
	@cmake --build --preset ci -j $(JOBS)
	@JOBS=$(JOBS) scripts/run-tests build/ci
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@JOBS=$(JOBS) FORTFALL_WEB_TEST=0 scripts/run-tests build/asan

# The performance figures (README, "Performance"): benchmarks and the headless app, release build; then
# the browser's (a battle's frames at 4x CPU throttling, the first load over a slow link).
bench: deps
	@cmake --preset release -DFORTFALL_BUILD_BENCH=ON >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@status=0; scripts/bench || status=1; JOBS=$(JOBS) scripts/web-bench || status=1; exit $$status

# Endurance: 200 levels in a row by the bot in the sanitizer build, on one save (long; not part of test).
soak: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS) --target fortfall
	@scripts/soak

check-scenes: build
	@build/dev/fortfall --check-scenes

clean:
	rm -rf build

# The desktop package (README, "Desktop package"): build/package/fortfall_<version>_<arch>.deb.
.PHONY: package
package: deps
	@scripts/package

# The browser build (README, "In a phone's browser"): build/web/, for any static file server.
.PHONY: web
web:
	@scripts/build-web
