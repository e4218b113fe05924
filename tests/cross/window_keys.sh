#!/usr/bin/env bash
# The Windows window under wine, driven by real key presses as a user would: the source chosen by Ctrl+S and its
# path typed into the file dialog, module and format chosen with Alt+M and Alt+O, Alt+C and the success box, an
# unreadable source and the error box, Alt+A and the About box, Alt+P and the preview, Ctrl+X and exit status 0.
# Every target the window writes holds the bytes the Linux dotforge-cli writes for the same choice.
#
#   window_keys.sh DOTFORGE_EXE LINUX_CLI SAMPLE_BMP PREFIX WORK
exe=$1
linux=$2
sample=$3
PREFIX=$4
WORK=$5
source "$(dirname "$0")/wine_desktop.sh"

rm -rf "$WORK/pictures" "$WORK/linux"
mkdir -p "$WORK/pictures" "$WORK/linux"
cp "$sample" "$WORK/pictures/sample.bmp"
cp "$sample" "$WORK/linux/sample.bmp"
printf 'not a picture' >"$WORK/pictures/broken.bmp"

start_display 96
trap 'stop_display; "$WINESERVER" -k 2>/dev/null || true' EXIT

(cd "$WORK" && exec "$WINE64" "$exe") &
program=$!
main=$(wait_window Dotforge 120)

# Ctrl+S, the path typed into the open dialog and Enter: the source, and its derived target beside it.
choose_source() {
    keys_to "$main" ctrl+s
    local dialog
    dialog=$(wait_window Open)
    type_into "$dialog" "$(windows_path "$1")"
    keys_to "$dialog" Return
    wait_gone Open
}

# Alt+KEY drops the combo box down; Up to its first item, Down COUNT times, Enter takes it.
choose_item() {
    local key=$1 count=$2 downs=()
    for ((i = 0; i < count; ++i)); do downs+=(Down); done
    keys_to "$main" "alt+$key"
    sleep 0.3
    keys_to "$main" Up Up Up Up "${downs[@]}" Return
}

# Alt+C: the box with CAPTION comes up and Enter closes it.
convert_expecting() {
    rm -f "$WORK/pictures/sample.lcm"
    keys_to "$main" alt+c
    local box
    box=$(wait_window "$1")
    keys_to "$box" Return
    wait_gone "$1"
}

choose_source "$WORK/pictures/sample.bmp"

# Each module and format of the window's lists by its place there, and the Linux program's names for them.
cases=$(cat <<'CASES'
0 0 color c
0 2 color bin
1 1 mono asm
1 0 mono c
CASES
)
while read -r module format cli_module cli_format; do
    choose_item m "$module"
    choose_item o "$format"
    convert_expecting dotforge
    [ -f "$WORK/pictures/sample.lcm" ] || fail "no target after converting module $module, format $format"
    (cd "$WORK/linux" && "$linux" -m "$cli_module" -f "$cli_format" -o expected.lcm sample.bmp)
    cmp "$WORK/pictures/sample.lcm" "$WORK/linux/expected.lcm" ||
        fail "the window's target for $cli_module/$cli_format differs from dotforge-cli's"
    echo "ok: $cli_module $cli_format, the same bytes as dotforge-cli"
done <<<"$cases"

# A target in a folder that does not exist: the error box, captioned "Error". Ctrl+T, the path typed into the
# save dialog.
keys_to "$main" ctrl+t
dialog=$(wait_window "Save As")
type_into "$dialog" "$(windows_path "$WORK/pictures/missing/sample.lcm")"
keys_to "$dialog" Return
wait_gone "Save As"
convert_expecting Error
echo "ok: the error box"

# A source that is no picture: the loader's failure in the default error report, under the program's title.
choose_source "$WORK/pictures/broken.bmp"
convert_expecting dotforge
echo "ok: the default error report"

# Alt+A: the About box; Enter presses its OK button.
keys_to "$main" alt+a
about=$(wait_window 關於)
keys_to "$about" Return
wait_gone 關於
echo "ok: the About box"

# Alt+P: the preview beside the main window; Esc closes it.
keys_to "$main" alt+p
preview=$(wait_window 預覽)
keys_to "$preview" Escape
wait_gone 預覽
echo "ok: the preview"

# Ctrl+X ends the program with exit status 0.
keys_to "$main" ctrl+x
status=0
timeout "$STEP_LIMIT" tail --pid="$program" -f /dev/null || fail "the program did not end after Ctrl+X"
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Ctrl+X"
echo "ok: Ctrl+X, exit status 0"
