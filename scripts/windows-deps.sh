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
sources=$root/deps-src
toolchain=$root/cmake/mingw-w64-x86_64.cmake

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# ---- libpng's Debian source ----------------------------------------------------------------------------------
# Unpacked (with Debian's patches applied) as deps-src/libpng1.6-VERSION; fetched only when no such folder is there.
libpng_source() {
    compgen -G "$sources/libpng1.6-*/png.h" | head -n 1 | xargs -r dirname
}

if [ -z "$(libpng_source)" ]; then
    # grep reads it all: with -q it would stop at the first line, and apt-cache's broken pipe fail the test.
    if ! apt-cache showsrc libpng1.6 2>/dev/null | grep '^Package: libpng1.6$' >/dev/null; then
        # The same mirrors as the binary packages, for sources.
        list=/etc/apt/sources.list.d/debian-src.sources
        echo "Adding Debian 12's source packages to apt: $list"
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed -e '/^#/d' -e 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
                "${sudo[@]}" tee "$list" >/dev/null
        else
            "${sudo[@]}" tee "$list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
        fi
        "${sudo[@]}" apt-get update -q
    fi
    mkdir -p "$sources"
    # The newest version apt knows, or else the one in the release's main archive: a mirror may list a
    # security update's source before it serves it.
    (cd "$sources" && { apt-get source -q libpng1.6 || apt-get source -q libpng1.6/bookworm; })
fi
png_dir=$(libpng_source)
[ -n "$png_dir" ] || { echo "windows-deps: no libpng1.6 source in $sources" >&2; exit 1; }

# ---- Built into the prefix, each once -------------------------------------------------------------------------
# A CMake project built with the toolchain and installed into the prefix; the stamp file says it is done.
build_once() {
    local name=$1 source=$2
    shift 2
    [ -f "$deps/$name.done" ] && return 0
    echo "Building $name for Windows from $source"
    cmake -S "$source" -B "$deps/build/$name" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    nice -n 10 cmake --build "$deps/build/$name" -j 2
    cmake --install "$deps/build/$name"
    touch "$deps/$name.done"
}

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
