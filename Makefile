# Wraps the CMake presets for the README's two commands; see CMakePresets.json. Each command first installs
# the Debian packages of its own kind of work (scripts/setup.sh GROUP, which does nothing when they are there):
# `run` needs no test library, `test` installs the test libraries and then insists on them.
.PHONY: all setup setup-build setup-test setup-package configure build run cli test test-configure test-build \
        package bench bench-web screenshots windows windows-screenshots web setup-web web-build web-serve clean

all: build

# Every package of every command at once.
setup:
	@./scripts/setup.sh

setup-build:
	@./scripts/setup.sh build

setup-test:
	@./scripts/setup.sh test

setup-package:
	@./scripts/setup.sh package

# The tests are configured where their libraries happen to be installed, and left out with a notice where not.
configure: setup-build
	cmake --preset default -DDOTFORGE_REQUIRE_TESTS=OFF

build: configure
	cmake --build --preset default

run: configure
	cmake --build --preset default --target dotforge dotforge-cli
	./build/dotforge

cli: configure
	cmake --build --preset default --target dotforge-cli

# A test library missing here stops the configure rather than leaving its tests out.
test-configure: setup-test
	cmake --preset default -DDOTFORGE_REQUIRE_TESTS=ON

test-build: test-configure
	cmake --build --preset default

# The page's tests (tests/web) run against the page that `web` builds.
test: test-build web-build
	ctest --preset default

# The Debian packages dotforge-cli and dotforge, into build/packages (cmake/Packaging.cmake).
package: setup-package configure
	cmake --build --preset default
	cpack --config build/CPackConfig.cmake

# The core, dotforge-cli, the window dotforge.exe and their tests cross-built for 64-bit Windows into build-windows/
# (mingw-w64, with libpng and GoogleTest built from Debian's sources into build-windows-deps/), with the installer
# dotforge-setup-VERSION.exe and the portable zip; the tests run under wine64 (prefixes in build-windows/wine and
# build-windows/wine-desktop, the window's and the installer's on a virtual display), and the Windows programs'
# output compared byte for byte with the Linux one's.
windows: configure
	cmake --build --preset default --target dotforge-cli dotforge window_frames
	@./scripts/setup.sh windows
	cmake --preset windows -DDOTFORGE_LINUX_CLI=$(CURDIR)/build/dotforge-cli \
	    -DDOTFORGE_LINUX_WINDOW=$(CURDIR)/build/dotforge -DDOTFORGE_LINUX_FRAMES=$(CURDIR)/build/tests/cross/window_frames
	cmake --build --preset windows
	ctest --preset windows

# The page: the core in WebAssembly with Debian's emscripten (zlib and libpng built for it from Debian's sources
# into build-web-deps/), and the static site in build-web/site; `web-serve` serves it on this machine.
web: setup-web web-build

setup-web:
	@./scripts/setup.sh web

web-build:
	cmake --preset web
	cmake --build --preset web

web-serve: web
	./scripts/web-serve.sh

# Retakes the README's pictures of the Windows window under wine (docs/windows-*.png).
windows-screenshots: windows
	./scripts/windows-screenshots.sh

# Benchmarks on a memory file system where there is one: on a disk, the file system's own work on each
# rewritten target (ext4 starts writing it back at close) drowns the figures and their limits in noise.
BENCH_TMPDIR ?= $(shell test -d /dev/shm && echo /dev/shm || echo /tmp)

# The window's start-up is measured on the default preset's program, so that is built too.
bench:
	@./scripts/setup.sh bench
	cmake --preset bench
	cmake --build --preset bench
	cmake --preset default -DDOTFORGE_REQUIRE_TESTS=OFF
	cmake --build --preset default --target dotforge
	TMPDIR=$(BENCH_TMPDIR) ./build-bench/bench/core_bench
	TMPDIR=$(BENCH_TMPDIR) bench/compare.sh build-bench
	bench/startup.sh build-bench build/dotforge
	$(MAKE) bench-web

# The page's update times against the native CLI on the same work, and the README's picture of the page.
bench-web: cli web
	@./scripts/setup.sh test
	node bench/page_bench.mjs --site build-web/site --cli build/dotforge-cli --serve scripts/web-serve.sh \
		--chromium $$(command -v chromium) --screenshot docs/web-page.png

# Retakes the README's pictures of the window (docs/).
screenshots: configure
	cmake --build --preset default --target dotforge
	./scripts/screenshots.sh

clean:
	rm -rf build build-*

# ---- Hostile input and faults. Left out of `test`: CI calls what it can afford of these.
.PHONY: fuzz fuzz-smoke fuzz-build test-asan test-valgrind

# Seconds per fuzz target: a few minutes for `fuzz`, a short sanity run for `fuzz-smoke`.
FUZZ_SECONDS ?= 180
FUZZ_SMOKE_SECONDS ?= 20

fuzz-build:
	@./scripts/setup.sh fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz

fuzz: fuzz-build
	./scripts/fuzz.sh $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	./scripts/fuzz.sh $(FUZZ_SMOKE_SECONDS)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer, halting on the first report.
test-asan:
	@./scripts/setup.sh asan
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# The real CLI, in every case of its tests, and the offscreen window tests under valgrind's memcheck.
test-valgrind: test-build
	ctest --preset valgrind
