#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Dotforge need.
# Idempotent: does nothing when every package is already there.
set -euo pipefail

packages=(
    # toolchain and build
    g++ cmake ninja-build make pkg-config
    # libraries
    libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    # fonts that render the Traditional Chinese captions
    fonts-wqy-microhei
    # running and testing the window headless and under tools
    xvfb xauth xdotool valgrind util-linux
    # the README's screenshots (scripts/screenshots.sh): a window manager for the title bars, and a grabber
    openbox imagemagick
    # fuzzing and sanitizers
    clang-14 libclang-rt-14-dev
    # benchmarks
    xxd hyperfine time
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
