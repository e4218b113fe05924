#!/usr/bin/env bash
# Remakes the README's pictures of previews: the sample picture the repository draws and the previews that
# dotforge-cli makes of it ("Check before you flash"), and the photo by colour and on the panel modules.
# Usage: scripts/previews.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target dotforge-cli dotforge_sample
"$build/docs/dotforge_sample" docs/sample.bmp
"$build/dotforge-cli" preview -m mono --grid -o docs/preview-mono-lcd.png docs/sample.bmp
"$build/dotforge-cli" preview -m mono --look oled --scale 3 -o docs/preview-mono-oled.png docs/sample.bmp
"$build/dotforge-cli" preview -m color --scale 3 -o docs/preview-colour.png docs/sample.bmp

# Conversion by colour: the photo-like picture the tests draw, as the monochrome module shows it with a threshold,
# each dithering, and inverted.
cmake --build "$build" --target dotforge_photo
"$build/docs/dotforge_photo" docs/photo.png
"$build/dotforge-cli" preview -m mono --look paper --scale 1 --threshold 128 -o docs/bycolour-threshold.png docs/photo.png
for dither in floyd-steinberg atkinson bayer4 bayer8; do
    "$build/dotforge-cli" preview -m mono --look paper --scale 1 --dither "$dither" -o "docs/bycolour-$dither.png" docs/photo.png
done
"$build/dotforge-cli" preview -m mono --look paper --scale 1 --dither floyd-steinberg --invert \
    -o docs/bycolour-inverted.png docs/photo.png
# In light (--linear), and with serpentine rows: the photo, and a ramp of greys at scale 2, on which the tone and
# the worms of one direction show best.
for dither in floyd-steinberg bayer8; do
    "$build/dotforge-cli" preview -m mono --look paper --scale 1 --dither "$dither" --linear \
        -o "docs/bycolour-$dither-linear.png" docs/photo.png
done
"$build/dotforge-cli" preview -m mono --look paper --scale 1 --dither floyd-steinberg --linear --serpentine \
    -o docs/bycolour-floyd-steinberg-linear-serpentine.png docs/photo.png
"$build/docs/dotforge_photo" --ramp docs/ramp.png
ramp() { # NAME OPTIONS...
    local name=$1
    shift
    "$build/dotforge-cli" preview -m mono --look paper --scale 2 --dither floyd-steinberg "$@" \
        -o "docs/bycolour-ramp$name.png" docs/ramp.png
}
ramp ""
ramp -linear --linear
ramp -serpentine --serpentine
ramp -linear-serpentine --linear --serpentine
# The same photo on four of the panel modules, as each shows it.
"$build/dotforge-cli" preview -m rgb565 --scale 1 -o docs/module-rgb565.png docs/photo.png
"$build/dotforge-cli" preview -m rgb332 --scale 1 -o docs/module-rgb332.png docs/photo.png
"$build/dotforge-cli" preview -m gray2 --look paper --scale 1 -o docs/module-gray2.png docs/photo.png
"$build/dotforge-cli" preview -m mono-rows --dither atkinson --look oled --scale 1 -o docs/module-mono-rows.png \
    docs/photo.png
