#!/usr/bin/env bash
# The Windows window under wine and the Linux window on the same virtual screen, at 96 and at 192 dpi: their client
# areas and their eight framed controls (two buttons with the paths beside them, two combo boxes, two bitmap
# buttons) stand within 2 pixels of each other (window_frames finds and compares them), the pictures kept in WORK.
#
#   screens.sh DOTFORGE_EXE LINUX_DOTFORGE WINDOW_FRAMES PREFIX WORK
exe=$1
linux=$2
frames=$3
PREFIX=$4
WORK=$5
source "$(dirname "$0")/wine_desktop.sh"

density() {
    DISPLAY= timeout "$STEP_LIMIT" "$WINE64" reg add \
        'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels /t REG_DWORD \
        /d "$1" /f >/dev/null
    wait_wine
}
linux_pid=
cleanup() {
    [ -n "$linux_pid" ] && kill "$linux_pid" 2>/dev/null || true
    stop_display
    "$WINESERVER" -k 2>/dev/null || true
    density 96
}
trap cleanup EXIT

for dpi in 96 192; do
    density "$dpi"
    start_display "$dpi"
    # The desktop's font density, which Qt takes for the screen's scale; no desktop theme.
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$dpi")"
    (unset QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP QT_SCALE_FACTOR && QT_QPA_PLATFORM=xcb exec "$linux") &
    linux_pid=$!
    main=$(wait_window Dotforge)
    sleep 1
    import -window "$main" "$WORK/linux-$dpi.png"
    kill "$linux_pid"
    wait "$linux_pid" 2>/dev/null || true
    linux_pid=
    wait_gone Dotforge

    (cd "$WORK" && exec "$WINE64" "$exe") &
    program=$!
    main=$(wait_window Dotforge 120)
    sleep 1
    import -window "$main" "$WORK/windows-$dpi.png"
    keys_to "$main" ctrl+x
    wait "$program" || fail "the Windows window ended with status $? at $dpi dpi"
    wait_wine
    stop_display

    echo "at $dpi dpi:"
    "$frames" "$WORK/linux-$dpi.png" "$WORK/windows-$dpi.png" "$dpi" || fail "the windows differ at $dpi dpi"
done
