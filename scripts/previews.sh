#!/usr/bin/env bash
# Remakes the README's "Check before you flash" pictures: the sample picture the repository draws, and the
# previews that dotforge-cli makes of it. Usage: scripts/previews.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target dotforge-cli dotforge_sample
"$build/docs/dotforge_sample" docs/sample.bmp
"$build/dotforge-cli" preview -m mono --grid -o docs/preview-mono-lcd.png docs/sample.bmp
"$build/dotforge-cli" preview -m mono --look oled --scale 3 -o docs/preview-mono-oled.png docs/sample.bmp
"$build/dotforge-cli" preview -m color --scale 3 -o docs/preview-colour.png docs/sample.bmp
