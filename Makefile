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
