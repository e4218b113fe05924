#!/usr/bin/env bash
# Takes the README's screenshots of the window: the main window with a source chosen, and the About box.
# Runs build/dotforge in a private Xvfb display with the Openbox window manager (for the title bars) and
# writes docs/main-window.png and docs/about-box.png. Needs a build (make screenshots builds it first).
set -euo pipefail
cd "$(dirname "$0")/.."

# The server, the window manager and the grabber are wanted for nothing else, so no other command installs them.
./scripts/setup.sh screenshots

program=./build/dotforge
[ -x "$program" ] || { echo "screenshots: build first (make build, or make screenshots)" >&2; exit 1; }
mkdir -p docs

work=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
unset QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1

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

"$program" &
app=$!
main=$(window Dotforge)
xdotool windowactivate --sync "$main"

# A source typed into the open dialog, so that both paths show.
xdotool key ctrl+s
window Open >/dev/null
sleep 0.5
xdotool type --delay 10 /home/dotforge/pictures/logo.bmp
xdotool key Return
sleep 0.5
xdotool windowactivate --sync "$main"
sleep 0.3
import -frame -window "$main" docs/main-window.png

xdotool key alt+a
about=$(window 關於)
sleep 0.5
import -frame -window "$about" docs/about-box.png
xdotool key Return
sleep 0.3
xdotool windowactivate --sync "$main"
xdotool key ctrl+x
wait "$app"
app=
echo "Wrote docs/main-window.png and docs/about-box.png"
