#!/usr/bin/env bash
# Start-up of the window, from process start to the main window shown (offscreen), beside a bare Qt Widgets
# window in the same run. Both quit by themselves once shown when DOTFORGE_QUIT_WHEN_SHOWN is set.
# Usage: bench/startup.sh [BUILD_DIR] [WINDOW]   (defaults build-bench and build/dotforge)
set -euo pipefail

bare="${1:-build-bench}/bench/bare_window"
window="${2:-build/dotforge}"
export QT_QPA_PLATFORM=offscreen DOTFORGE_QUIT_WHEN_SHOWN=1

if [ ! -x "$bare" ]; then
    echo "startup.sh: $bare was not built (it needs Qt 6 Widgets); start-up not measured"
    exit 0
fi
commands=(--command-name 'bare Qt window' "timeout 20 $bare")
# For reference: the bare window with one Chinese caption, which every window with Chinese text pays.
label="$(dirname "$bare")/label_window"
[ -x "$label" ] && commands+=(--command-name 'one Chinese label' "timeout 20 $label")
if [ -x "$window" ]; then
    commands+=(--command-name dotforge "timeout 20 $window")
else
    echo "startup.sh: no window at $window (build it with the default preset); measuring the bare window alone"
fi

csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
# A window that does not quit by itself runs into the timeout, and hyperfine stops on its exit status.
hyperfine --style basic -N --warmup 3 --min-runs 30 --export-csv "$csv" "${commands[@]}"
awk -F, '
    NR > 1 { median[$1] = $4 }
    END {
        bare = median["bare Qt window"]
        printf "\nstart-up medians: bare Qt window %.1f ms", bare * 1000
        if ("one Chinese label" in median) {
            printf ", one Chinese label %.1f ms (%.2fx)", median["one Chinese label"] * 1000,
                   median["one Chinese label"] / bare
        }
        if ("dotforge" in median) {
            ratio = median["dotforge"] / bare
            printf ", dotforge %.1f ms\n%-40s %8.2fx  goal <= 1.2x  %s\n", median["dotforge"] * 1000,
                   "dotforge / bare Qt window", ratio, (ratio <= 1.2 ? "met" : "MISSED")
        } else {
            printf "\n"
        }
    }' "$csv"
