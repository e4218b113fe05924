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
	./build/dotforge

test: build
	ctest --preset default

clean:
	rm -rf build build-*
