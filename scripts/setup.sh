#!/usr/bin/env bash
# Installs the Debian 12 packages that one or more kinds of work on Dotforge need:
#
#   scripts/setup.sh GROUP...
#
#   build        build and run the programs: toolchain, CMake, Ninja, CLI11, libpng, Qt 6 Widgets, the CJK font,
#                gettext (the CLI's message catalogues)
#   test         build, web, and the test suites: GoogleTest, the X server and key presses, valgrind, what checks
#                the Debian packages (lintian, the desktop's validators), the zh_TW.UTF-8 locale that the
#                CLI's tests run it in, bash's completion framework and zsh, which the completions' test runs,
#                the tools that read the output formats back (gcc, NASM, GNU as and objcopy, Python with
#                Pillow, ImageMagick, rustc), and for the page's tests Chromium, Node.js and puppeteer-core (npm ci
#                in tests/web, from its lockfile)
#   package      build, and what builds the Debian packages (make package)
#   asan         test (the sanitizer preset builds and runs the whole suite with g++'s sanitizers)
#   fuzz         build, and clang 14 with its libFuzzer and sanitizer runtimes
#   bench        build, and Google Benchmark and the comparison's tools
#   screenshots  build, and an X server, a window manager and a grabber (scripts/screenshots.sh)
#   web          the page (make web): emscripten, and Python for the page's catalogues and its server; then zlib
#                and libpng from Debian's source packages, built for WebAssembly (scripts/web-deps.sh)
#   windows      the cross-build of the core, the CLI, the window and their tests for 64-bit Windows (make
#                windows): the mingw-w64 toolchain, zlib for it, wine64 to run the tests, NSIS for the installer,
#                Xvfb, xdotool and a CJK font for the window's tests, GoogleTest's and CLI11's sources; then
#                libpng from Debian's source package and GoogleTest, built for Windows (scripts/windows-deps.sh)
#
# Without a group, every group. Does nothing when every package asked for (and, for windows, every library it
# builds, and for test, the locale) is already there.
set -euo pipefail

build=(
    g++ cmake ninja-build make pkg-config
    libcli11-dev libpng-dev qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libfontconfig-dev
    # renders the Traditional Chinese captions
    fonts-wqy-microhei
    # msgfmt makes the CLI's message catalogues; xgettext and msgcmp check them
    gettext
)
test=(
    libgtest-dev libgmock-dev
    # the window's end-to-end test: a real X server driven by key presses
    xvfb xauth xdotool x11-utils
    # and the screenshot it checks pixels of
    imagemagick
    # the memcheck runs (make test-valgrind) and the tests' system tools
    valgrind util-linux
    # the package test: builds the Debian packages and checks them
    dpkg-dev file lintian desktop-file-utils appstream
    # the CLI's tests in Traditional Chinese: the zh_TW.UTF-8 locale, made below
    locales
    # the page's tests: a real browser, and unzip for the archive it gives
    chromium unzip
    # the shell completions, run and read as the shells do
    bash-completion zsh
    # the output formats read back by their own tools: the C compilers for the header, NASM and GNU as for the Asm
    # listing's syntaxes, objcopy for Intel HEX, Python with Pillow and ImageMagick for XBM, rustc for Rust
    gcc g++ nasm binutils python3 python3-pil rustc
)
# Debian's emscripten; dpkg-dev unpacks the sources that apt-get source fetches; python3 makes the page's
# catalogues and serves it.
web=(emscripten cmake ninja-build make python3 dpkg-dev)
# CPack's Debian packages: dpkg-shlibdeps finds the libraries the programs need, file tells it which are programs
package=(dpkg-dev file)
fuzz=(clang-14 libclang-rt-14-dev)
bench=(libbenchmark-dev xxd hyperfine time)
screenshots=(xvfb xauth xdotool x11-utils openbox imagemagick)
# The posix flavour of mingw-w64's g++: its C++ library has std::thread and std::mutex (the win32 flavour of GCC 12
# does not). dpkg-dev unpacks the libpng1.6 source that apt-get source fetches.
windows=(
    cmake ninja-build make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64
    libgtest-dev libcli11-dev dpkg-dev
    # the installer, and the window's tests under wine: a virtual display driven by key presses, the CJK font the
    # captions are linked to, a picture of the screen when a step fails
    nsis xvfb xauth xdotool fonts-wqy-microhei imagemagick
)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(build test asan package fuzz bench screenshots windows web)

packages=()
locales=()
for group in "${groups[@]}"; do
    case $group in
        build) packages+=("${build[@]}") ;;
        test)
            packages+=("${build[@]}" "${test[@]}" "${web[@]}")
            locales+=(zh_TW.UTF-8)
            ;;
        asan)
            packages+=("${build[@]}" "${test[@]}")
            locales+=(zh_TW.UTF-8)
            ;;
        web) packages+=("${web[@]}") ;;
        package) packages+=("${build[@]}" "${package[@]}") ;;
        fuzz) packages+=("${build[@]}" "${fuzz[@]}") ;;
        bench) packages+=("${build[@]}" "${bench[@]}") ;;
        screenshots) packages+=("${build[@]}" "${screenshots[@]}") ;;
        windows) packages+=("${windows[@]}") ;;
        *)
            echo "setup: unknown group '$group' (build, test, asan, package, fuzz, bench, screenshots, windows, web)" >&2
            exit 2
            ;;
    esac
done

sudo=()
as_root() {
    if [ "$(id -u)" -ne 0 ] && [ ${#sudo[@]} -eq 0 ]; then
        command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
        sudo=(sudo)
    fi
    "${sudo[@]}" "$@"
}

# Node.js and npm for the page's tests: Debian's, unless a node is on the path already (another packaging of it
# would clash with Debian's).
for group in "${groups[@]}"; do
    if [ "$group" = test ] && ! command -v node >/dev/null; then
        packages+=(nodejs npm)
    fi
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -q
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Locales as Debian makes them: enabled in /etc/locale.gen, so that a later locale-gen keeps them, then generated.
# `locale -a` spells the charset in lower case without its hyphen.
for wanted in $(printf '%s\n' "${locales[@]}" | sort -u); do
    listed=$(sed 's/UTF-8$/utf8/' <<<"$wanted")
    if ! locale -a | grep -qx "$listed"; then
        echo "Generating the locale $wanted"
        if ! grep -q "^$wanted UTF-8" /etc/locale.gen; then
            as_root sed -i "s/^# *\($wanted UTF-8\)\$/\1/" /etc/locale.gen
            grep -q "^$wanted UTF-8" /etc/locale.gen || echo "$wanted UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
        fi
        as_root locale-gen
    fi
done

# The Windows build's and the page's libraries, made from Debian's sources, and the page tests' npm packages, as
# the lockfile pins them; nothing is done when they are there.
root=$(cd "$(dirname "$0")/.." && pwd)
for group in $(printf '%s\n' "${groups[@]}" | sort -u); do
    case $group in
        windows) "$root/scripts/windows-deps.sh" ;;
        web) "$root/scripts/web-deps.sh" ;;
        test)
            "$root/scripts/web-deps.sh"
            if [ ! -f "$root/tests/web/node_modules/.package-lock.json" ] ||
                [ "$root/tests/web/package-lock.json" -nt "$root/tests/web/node_modules/.package-lock.json" ]; then
                echo "Installing the page tests' npm packages (npm ci)"
                (cd "$root/tests/web" && npm ci --no-audit --no-fund)
            fi
            ;;
    esac
done
