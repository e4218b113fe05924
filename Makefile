# Wraps the CMake presets for the README's two commands; see CMakePresets.json.
.PHONY: all setup configure build run cli test clean

all: build

setup:
	@./scripts/setup.sh

configure: setup
	cmake --preset default

build: setup configure
	cmake --build --preset default

run: build
	./build/dotforge-cli --help

test: build
	ctest --preset default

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
