#!/usr/bin/env bash
# Takes the README's screenshots of the window: the main window with a source chosen, the preview beside it and
# the About box, at the designed density and at twice it (a 192-dpi X screen). Runs build/dotforge in a private
# Xvfb display with the Openbox window manager (for the title bars) and writes docs/main-window.png,
# docs/preview-window.png, docs/about-box.png and the same names with @2x. Needs a build (make screenshots builds
# it first).
set -euo pipefail
cd "$(dirname "$0")/.."

# The server, the window manager and the grabber are wanted for nothing else, so no other command installs them.
./scripts/setup.sh screenshots

program=./build/dotforge
[ -x "$program" ] || { echo "screenshots: build first (make build, or make screenshots)" >&2; exit 1; }
mkdir -p docs

work=$(mktemp -d)
# The picture is typed into the open dialog and shows in the window: a short, neutral path.
pictures=/tmp/dotforge-demo/pictures
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work" /tmp/dotforge-demo
}
trap cleanup EXIT
mkdir -p "$pictures"
cp docs/sample.bmp "$pictures/logo.bmp"

# The exact title: xdotool matches titles without regard to case.
window() {
    local title=$1
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
            [ "$(xdotool getwindowname "$id")" = "$title" ] && { echo "$id"; return; }
        done
        sleep 0.1
    done
    echo "screenshots: no window '$title'" >&2
    exit 1
}

# shoot DPI SUFFIX: one session at the screen density DPI, its pictures named with SUFFIX.
shoot() {
    local dpi=$1 suffix=$2
    rm -f "$work/display"
    # -noreset keeps the resources set below when the last client leaves.
    Xvfb -displayfd 3 -noreset -dpi "$dpi" -screen 0 "$((1280 * dpi / 96))x$((720 * dpi / 96))x24" -nolisten tcp \
        3>"$work/display" 2>/dev/null &
    server=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$work/display")"
    # The desktop's font density, which Qt takes for the screen's scale.
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$dpi")"
    export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
    unset QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP QT_SCALE_FACTOR

    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    sleep 1

    "$program" &
    app=$!
    local main
    main=$(window Dotforge)
    xdotool windowactivate --sync "$main"

    # The source typed into the open dialog.
    xdotool key ctrl+s
    window Open >/dev/null
    sleep 0.5
    xdotool type --delay 10 "$pictures/logo.bmp"
    xdotool key Return
    sleep 0.5
    xdotool windowactivate --sync "$main"
    sleep 0.3
    import -frame -window "$main" "docs/main-window$suffix.png"

    # The monochrome module, and its preview beside the window.
    xdotool key Tab Tab Down alt+p
    local preview
    preview=$(window 預覽)
    sleep 0.5
    import -frame -window "$preview" "docs/preview-window$suffix.png"
    xdotool windowactivate --sync "$preview"
    xdotool key Escape
    sleep 0.3

    xdotool windowactivate --sync "$main"
    xdotool key alt+a
    local about
    about=$(window 關於)
    sleep 0.5
    import -frame -window "$about" "docs/about-box$suffix.png"
    xdotool key Return
    sleep 0.3
    xdotool windowactivate --sync "$main"
    xdotool key ctrl+x
    wait "$app"
    app=
    kill "$wm" "$server" 2>/dev/null || true
    wait "$wm" "$server" 2>/dev/null || true
    wm= server=
}

shoot 96 ""
shoot 192 "@2x"
echo "Wrote docs/main-window.png, docs/preview-window.png and docs/about-box.png, each also at @2x"
