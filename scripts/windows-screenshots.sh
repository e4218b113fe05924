#!/usr/bin/env bash
# Takes the README's screenshots of the Windows window under wine: the main window with a source chosen and the
# preview, at the designed density and at twice it (wine told 192 dpi), into docs/windows-main-window.png,
# docs/windows-preview-window.png and the same names with @2x. Wine draws no title bars without a window manager:
# the pictures are of the windows' menus and client areas. Needs the Windows build (make windows builds it and
# the prefix build-windows/wine-desktop).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
exe=$root/build-windows/dotforge.exe
[ -f "$exe" ] || { echo "windows-screenshots: run make windows first" >&2; exit 1; }
PREFIX=$root/build-windows/wine-desktop
WORK=$(mktemp -d)
[ -d "$PREFIX" ] || "$root/tests/cross/wine_prefix.sh" "$PREFIX" "$WORK"
source "$root/tests/cross/wine_desktop.sh"

# The picture is typed into the open dialog and shows in the window: a short, neutral path.
pictures=/tmp/dotforge-demo/pictures
mkdir -p "$pictures"
cp "$root/docs/sample.bmp" "$pictures/logo.bmp"

density() {
    DISPLAY= timeout "$STEP_LIMIT" "$WINE64" reg add \
        'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels /t REG_DWORD \
        /d "$1" /f >/dev/null
    wait_wine
}
cleanup() {
    stop_display
    "$WINESERVER" -k 2>/dev/null || true
    density 96
    rm -rf "$WORK" /tmp/dotforge-demo
}
trap cleanup EXIT

for dpi in 96 192; do
    suffix=
    [ "$dpi" = 192 ] && suffix=@2x
    density "$dpi"
    start_display "$dpi"
    (cd "$WORK" && exec "$WINE64" "$exe") &
    main=$(wait_window Dotforge 120)
    keys_to "$main" ctrl+s
    dialog=$(wait_window Open)
    type_into "$dialog" "$(windows_path "$pictures/logo.bmp")"
    keys_to "$dialog" Return
    wait_gone Open
    sleep 1
    import -window "$main" "$root/docs/windows-main-window$suffix.png"
    keys_to "$main" alt+p
    preview=$(wait_window 預覽)
    sleep 1
    import -window "$preview" "$root/docs/windows-preview-window$suffix.png"
    keys_to "$preview" Escape
    wait_gone 預覽
    keys_to "$main" ctrl+x
    wait_wine
    stop_display
    echo "docs/windows-main-window$suffix.png, docs/windows-preview-window$suffix.png"
done
