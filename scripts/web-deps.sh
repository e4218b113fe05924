#!/usr/bin/env bash
# The libraries the page's WebAssembly build links, made with Debian's emscripten from Debian's own source
# packages into build-web-deps/prefix (scripts/setup.sh web runs this once emscripten is installed):
#
#   zlib    from Debian's source package zlib
#   libpng  from Debian's source package libpng1.6
#
# Each is fetched once with `apt-get source` into deps-src/. No emscripten port is used and nothing is downloaded
# while configuring or building. Each step does nothing when its result is already there; delete build-web-deps/
# to make them again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=$root/build-web-deps
prefix=$deps/prefix
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# Debian's emscripten runs its JavaScript tools with the node on the path, which may not look in Debian's own
# folder of node modules (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# shellcheck source=scripts/debian-source.sh
. "$root/scripts/debian-source.sh"
zlib_dir=$(debian_source zlib zlib.h)
png_dir=$(debian_source libpng1.6 png.h)


# zlib's own configure and Makefile, in a copy of its source: its CMake project makes the shared library too, from
# a Windows resource that Debian's source leaves out.
if [ ! -f "$deps/zlib.done" ]; then
    echo "Building zlib for WebAssembly from $zlib_dir"
    rm -rf "$deps/build/zlib"
    mkdir -p "$deps/build"
    cp -r "$zlib_dir" "$deps/build/zlib"
    (cd "$deps/build/zlib" && CFLAGS=-O2 emconfigure ./configure --static --prefix="$prefix" &&
        emmake make -j 4 libz.a && emmake make install)
    touch "$deps/zlib.done"
fi
# Static only, without its tools and tests, against the zlib above; no SIMD code of any processor.
build_once libpng "$png_dir" -DCMAKE_FIND_ROOT_PATH="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON \
    -DZLIB_ROOT="$prefix" -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
