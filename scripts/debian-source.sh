# Sourced by the scripts that build libraries from Debian's own source packages (windows-deps.sh, web-deps.sh).
#
#   build_once NAME SOURCE ARGS  builds the CMake project in SOURCE with "$toolchain" into "$prefix" (under "$deps",
#                                which the caller sets), once: a stamp file says it is done
#   debian_source PACKAGE FILE   prints the folder deps-src/PACKAGE-VERSION that holds FILE, fetching the source
#                                package once with `apt-get source` (a deb-src entry for Debian 12 is added first
#                                where apt has none); Debian's patches are applied as apt-get source applies them
set -euo pipefail
debian_sources=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/deps-src
debian_sudo=()
[ "$(id -u)" -eq 0 ] || debian_sudo=(sudo)

debian_source_dir() {
    compgen -G "$debian_sources/$1-*/$2" | head -n 1 | xargs -r dirname
}

debian_source() {
    local package=$1 file=$2
    if [ -z "$(debian_source_dir "$package" "$file")" ]; then
        # grep reads it all: with -q it would stop at the first line, and apt-cache's broken pipe fail the test.
        if ! apt-cache showsrc "$package" 2>/dev/null | grep "^Package: $package\$" >/dev/null; then
            # The same mirrors as the binary packages, for sources.
            local list=/etc/apt/sources.list.d/debian-src.sources
            echo "Adding Debian 12's source packages to apt: $list" >&2
            if [ -f /etc/apt/sources.list.d/debian.sources ]; then
                sed -e '/^#/d' -e 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
                    "${debian_sudo[@]}" tee "$list" >/dev/null
            else
                "${debian_sudo[@]}" tee "$list" >/dev/null <<'SOURCES'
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
SOURCES
            fi
            "${debian_sudo[@]}" apt-get update -q >&2
        fi
        mkdir -p "$debian_sources"
        # The newest version apt knows, or else the one in the release's main archive: a mirror may list a
        # security update's source before it serves it.
        (cd "$debian_sources" && { apt-get source -q "$package" || apt-get source -q "$package/bookworm"; }) >&2
    fi
    local dir
    dir=$(debian_source_dir "$package" "$file")
    [ -n "$dir" ] || { echo "no $package source in $debian_sources" >&2; return 1; }
    echo "$dir"
}

build_once() {
    local name=$1 source=$2
    shift 2
    [ -f "$deps/$name.done" ] && return 0
    echo "Building $name from $source with $(basename "$toolchain")"
    cmake -S "$source" -B "$deps/build/$name" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    nice -n 10 cmake --build "$deps/build/$name" -j 2
    cmake --install "$deps/build/$name"
    touch "$deps/$name.done"
}
