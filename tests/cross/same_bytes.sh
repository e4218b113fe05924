#!/usr/bin/env bash
# The Linux and the Windows dotforge-cli, given the same pictures and options, write the same bytes: every output
# format of both modules, conversion by colour with its edits, previews, decoding, standard output, dependency
# files, and what each says on standard error with its exit status. Each program works in a folder of its own
# with the same relative paths; then every file the one wrote is compared with cmp against the other's.
#
#   same_bytes.sh LINUX_CLI WORK_DIR PICTURES_DIR -- WINDOWS_CLI_COMMAND...
#
# WINDOWS_CLI_COMMAND is the Windows program behind its emulator (wine64). PICTURES_DIR holds sample.bmp (8-bit)
# and photo.png (true colour); an indexed PNG is made from sample.bmp by the Linux program's decode.
set -euo pipefail
# In the default language, English, which is all the Windows program speaks: whatever the locale of the one who runs
# the test, the Linux program is asked for none.
unset LANGUAGE LC_ALL LC_MESSAGES LANG
[ $# -ge 5 ] && [ "$4" = -- ] || { echo "usage: $0 LINUX_CLI WORK_DIR PICTURES_DIR -- WINDOWS_CLI_COMMAND..." >&2; exit 2; }
linux=$1
work=$2
pictures=$3
shift 4
windows=("$@")

rm -rf "$work"
mkdir -p "$work/pictures" "$work/linux" "$work/windows"
cp "$pictures/sample.bmp" "$pictures/photo.png" "$work/pictures/"
cat >"$work/pictures/four.gpl" <<'EOF'
GIMP Palette
Name: four
#
0 0 0 black
255 255 255 white
200 40 40 red
40 40 200 blue
EOF
# A palette PNG and a bottom-up 8-bit BMP, both with sample.bmp's indices and colours.
(cd "$work/pictures" && "$linux" -f c -o sample.c sample.bmp && "$linux" decode -m color -o indexed.png sample.c &&
    "$linux" decode -m color -o decoded.bmp sample.c && rm sample.c)

# One case a line: its name, then the arguments, in the program's own folder, with the pictures in ../pictures.
cases=$(cat <<'EOF'
color-c           -m color -f c -o color.c ../pictures/sample.bmp
color-asm         -m color -f asm -o color.asm ../pictures/sample.bmp
color-bin         -m color -f bin -o color.bin ../pictures/sample.bmp
mono-c            -m mono -f c -o mono.c ../pictures/sample.bmp
mono-asm          -m mono -f asm -o mono.asm ../pictures/sample.bmp
mono-bin          -m mono -f bin -o mono.bin ../pictures/sample.bmp
named             -m mono -f asm -n logo_1 -o named.asm ../pictures/sample.bmp
derived           convert -m color -f c local.png
png-mono          -m mono -f c -o png-mono.c ../pictures/indexed.png
bmp-decoded       -m color -f asm -o bmp-decoded.asm ../pictures/decoded.bmp
floyd-fit         -m mono -f c --dither floyd-steinberg --fit 128x64 -o floyd-fit.c ../pictures/photo.png
atkinson-edits    -m mono -f asm --dither atkinson --invert --flip h --fit 160x100 -o atkinson.asm ../pictures/photo.png
bayer8            -m mono -f bin --dither bayer8 -o bayer8.bin ../pictures/photo.png
bayer4-rotate     -m mono -f c --dither bayer4 --rotate 90 --fit 200x200 -o bayer4.c ../pictures/photo.png
threshold         -m mono -f bin --threshold 100 --rotate 180 -o threshold.bin ../pictures/photo.png
palette-floyd     -m color -f c --palette ../pictures/sample.bmp --dither floyd-steinberg --fit 320x200 -o palette-floyd.c ../pictures/photo.png
palette-gpl       -m color -f bin --palette ../pictures/four.gpl --flip v -o palette-gpl.bin ../pictures/photo.png
preview           convert -m mono -f c --preview preview.png -o preview.c ../pictures/sample.bmp
preview-oled      preview -m mono --look oled --grid --scale 4 --dither floyd-steinberg --fit 96x64 -o oled.png ../pictures/photo.png
preview-colour    preview -m color --look paper --scale 2 -o colour.png ../pictures/sample.bmp
decode            decode -m color --palette ../pictures/sample.bmp -o decoded.png color.c
decode-binary     decode -m mono --size 128x64 -o decoded-mono.bmp mono.bin
depfile           -m color -f c --palette ../pictures/four.gpl --depfile out.d -o out.c ../pictures/photo.png
stdout            -m mono -f asm -o - ../pictures/sample.bmp
too-large         -m mono --threshold 128 -o none.c ../pictures/large.png
usage-error       -m grey -o none.c ../pictures/sample.bmp
missing           -o none.c ../pictures/missing.bmp
no-folder         -o nowhere/none.c ../pictures/sample.bmp
folder-target     -o ../pictures ../pictures/sample.bmp
folder-source     -o none.c ../pictures
empty-source      -o none.c ../pictures/empty.bmp
jpeg-source       -o none.c ../pictures/photo.jpg
truecolour        -o none.c ../pictures/large.png
decode-picture    decode -o none.png ../pictures/sample.bmp
EOF
)
# A picture larger than 320 x 200 for the refusal: the photo's preview at scale 2, 640 x 400. And a picture in
# each program's own folder, for the target named after it.
(cd "$work/pictures" && "$linux" preview -m color --palette sample.bmp --scale 2 -o large.png photo.png)
# An empty file, and a JPEG's first bytes, for the hints after their failures.
: >"$work/pictures/empty.bmp"
printf '\377\330\377\340\000\020JFIF\000\001\001\000\000\001\000\001\000\000' >"$work/pictures/photo.jpg"
cp "$work/pictures/indexed.png" "$work/linux/local.png"
cp "$work/pictures/indexed.png" "$work/windows/local.png"

for side in linux windows; do
    while read -r name args; do
        [ -n "$name" ] || continue
        program=("$linux")
        [ $side = linux ] || program=("${windows[@]}")
        # shellcheck disable=SC2086 # the arguments are words without spaces, split on purpose
        (cd "$work/$side" && { "${program[@]}" $args >"$name.stdout" 2>"$name.stderr" && echo 0 || echo $?; } \
            >"$name.status")
    done <<<"$cases"
done

# The same names on both sides, and the same bytes in each.
if ! diff <(cd "$work/linux" && find . -type f | sort) <(cd "$work/windows" && find . -type f | sort); then
    echo "same_bytes: the programs wrote different sets of files (< Linux, > Windows)" >&2
    exit 1
fi
compared=0
differ=0
while read -r file; do
    compared=$((compared + 1))
    if ! cmp "$work/linux/$file" "$work/windows/$file"; then
        differ=$((differ + 1))
    fi
done < <(cd "$work/linux" && find . -type f | sort)
# Whatever happened, some conversions must have been made for the comparison to mean anything.
made=$(cd "$work/linux" && grep -lx 0 ./*.status | wc -l)
echo "same_bytes: $compared files compared, $differ differ; $made of $(wc -l <<<"$cases") runs succeeded"
[ "$differ" -eq 0 ] && [ "$made" -ge 20 ]
