# Wraps the CMake presets for the README's two commands; see CMakePresets.json.
.PHONY: all setup configure build run cli test bench clean

all: build

setup:
	@./scripts/setup.sh

configure: setup
	cmake --preset default

build: setup configure
	cmake --build --preset default

run: build
	./build/dotforge

test: build
	ctest --preset default

# Benchmarks on a memory file system where there is one: on a disk, the file system's own work on each
# rewritten target (ext4 starts writing it back at close) drowns the figures and their limits in noise.
BENCH_TMPDIR ?= $(shell test -d /dev/shm && echo /dev/shm || echo /tmp)

bench: setup
	cmake --preset bench
	cmake --build --preset bench
	TMPDIR=$(BENCH_TMPDIR) ./build-bench/bench/core_bench
	TMPDIR=$(BENCH_TMPDIR) bench/compare.sh build-bench
	bench/startup.sh build-bench build/dotforge

clean:
	rm -rf build build-*

# ---- Hostile input and faults. Not part of `test`: CI calls what it can afford of these.
.PHONY: fuzz fuzz-smoke fuzz-build test-asan test-valgrind

# Seconds per fuzz target: a few minutes for `fuzz`, a short sanity run for `fuzz-smoke`.
FUZZ_SECONDS ?= 180
FUZZ_SMOKE_SECONDS ?= 20

fuzz-build: setup
	cmake --preset fuzz
	cmake --build --preset fuzz

fuzz: fuzz-build
	./scripts/fuzz.sh $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	./scripts/fuzz.sh $(FUZZ_SMOKE_SECONDS)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer, halting on the first report.
test-asan: setup
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# The real CLI, in every case of its tests, under valgrind's memcheck.
test-valgrind: build
	ctest --preset valgrind
