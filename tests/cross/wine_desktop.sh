# Sourced by the tests of the Windows programs under wine on a virtual X display: one wine prefix a test run
# (made by wine_prefix.sh, shared by the tests after it), a private HOME, wine's menu builder off, and waits that
# each give up after a bound.
#
#   WINE64, WINESERVER   the emulator and its server (from /usr/lib/wine by default)
#   PREFIX               the run's wine prefix
#   WORK                 the test's own folder; HOME goes inside it
set -euo pipefail

WINE64=${WINE64:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
# How long any one step may take before the test gives up on it: a step takes well under a second, wine's first
# start of a program a few. The bound only stops a test that hangs.
STEP_LIMIT=${STEP_LIMIT:-60}

export WINEPREFIX=$PREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
export HOME=$WORK/home
export LC_ALL=C.UTF-8
unset LANGUAGE LANG
mkdir -p "$HOME"

# Says what failed, with the screen as it was then (failure.png in the test's folder), and stops the test.
fail() {
    echo "FAIL: $*" >&2
    if [ -n "${DISPLAY:-}" ]; then
        import -window root "$WORK/failure.png" 2>/dev/null || true
    fi
    exit 1
}

# A path of this machine as the programs under wine name it: on drive Z:, the machine's root.
windows_path() {
    local path
    path=$(realpath -m "$1")
    printf 'Z:%s' "${path//\//\\}"
}

xvfb_pid=
stop_display() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
}

# A virtual screen of its own, at a density: DPI (96 by default) dots per inch, as large as 1280 x 800 at 96.
start_display() {
    local dpi=${1:-96} fifo=$WORK/displayfd
    rm -f "$fifo"
    mkfifo "$fifo"
    # -noreset keeps the resources a test sets (the desktop's font density) when its last client leaves.
    Xvfb -displayfd 3 -noreset -screen 0 "$((1280 * dpi / 96))x$((800 * dpi / 96))x24" -dpi "$dpi" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    local number
    read -r -t "$STEP_LIMIT" number <"$fifo" || fail "the virtual display did not start"
    rm -f "$fifo"
    export DISPLAY=:$number
}

# The shown window whose title is exactly TITLE, case and all (xdotool's search ignores case); none when none is.
shown_window() {
    local title=$1 id
    for id in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null || true); do
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# The id of the shown window whose title is exactly TITLE, once there is one.
wait_window() {
    local title=$1 limit=${2:-$STEP_LIMIT} start=$SECONDS
    while [ $((SECONDS - start)) -lt "$limit" ]; do
        shown_window "$title" && return 0
        sleep 0.2
    done
    fail "no window '$title' within ${limit} s"
}

# Until no shown window has the title TITLE.
wait_gone() {
    local title=$1 start=$SECONDS
    while [ $((SECONDS - start)) -lt "$STEP_LIMIT" ]; do
        shown_window "$title" >/dev/null || return 0
        sleep 0.2
    done
    fail "the window '$title' stayed for ${STEP_LIMIT} s"
}

# Gives WINDOW the keyboard focus, then presses keys there with the X server's test extension, as a keyboard would:
# keys_to WINDOW KEY... presses keys by their names, type_into WINDOW TEXT types a text.
focus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.3
}
keys_to() {
    focus "$1"
    shift
    xdotool key --delay 60 "$@"
}
type_into() {
    focus "$1"
    xdotool type --delay 20 "$2"
}

# Until every program of the prefix has ended.
wait_wine() {
    timeout "$STEP_LIMIT" "$WINESERVER" -w || fail "wine's programs did not end within ${STEP_LIMIT} s"
}
