#!/usr/bin/env bash
# The libraries the Windows build links, made for mingw-w64 from Debian's own packages into
# build-windows-deps/prefix (scripts/setup.sh windows runs this once the toolchain is installed):
#
#   libpng      from Debian's source package libpng1.6, fetched once with `apt-get source` into deps-src/
#               (a deb-src entry for Debian 12 is added first where apt has none)
#   GoogleTest  from Debian's libgtest-dev sources in /usr/src/googletest
#   CLI11       Debian's libcli11-dev, header-only: its headers and CMake package copied in
#   zlib        is Debian's libz-mingw-w64-dev, found in the toolchain's own folder
#
# Each step does nothing when its result is already there; delete build-windows-deps/ to make them again.
# Nothing here runs at configure or build time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=$root/build-windows-deps
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake

# shellcheck source=scripts/debian-source.sh
. "$root/scripts/debian-source.sh"
png_dir=$(debian_source libpng1.6 png.h)

# ---- Built into the prefix, each once (build_once) -------------------------------------------------------------
# Static only, without its tools and tests; its filters' SSE2 code as on Linux.
build_once libpng "$png_dir" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
build_once googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON

if [ ! -f "$deps/cli11.done" ]; then
    # Header-only: its package file names the headers relative to itself, so both are copied side by side.
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    cp -r /usr/include/CLI "$prefix/include/"
    cp -r /usr/share/cmake/CLI11 "$prefix/share/cmake/"
    touch "$deps/cli11.done"
fi
