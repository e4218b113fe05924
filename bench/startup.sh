#!/usr/bin/env bash
# Start-up of the window, from process start to the main window shown (offscreen), beside a bare Qt Widgets
# window in the same run. Both quit by themselves once shown when DOTFORGE_QUIT_WHEN_SHOWN is set.
# Usage: bench/startup.sh [BUILD_DIR] [WINDOW] [ROUNDS]   (defaults build-bench, build/dotforge and 60)
#
# The programs take turns, one run each per round, in an order that changes every round: on a shared or
# virtual machine the speed drifts over seconds, and a drift then weighs on every program alike, where runs of
# one program after the other would hand it to whichever ran during it.
set -euo pipefail

bare="${1:-build-bench}/bench/bare_window"
window="${2:-build/dotforge}"
rounds="${3:-60}"
export QT_QPA_PLATFORM=offscreen DOTFORGE_QUIT_WHEN_SHOWN=1

if [ ! -x "$bare" ]; then
    echo "startup.sh: $bare was not built (it needs Qt 6 Widgets); start-up not measured"
    exit 0
fi
names=(bare) programs=("$bare")
# For reference: the bare window with one Chinese caption, which every window with Chinese text pays.
label="$(dirname "$bare")/label_window"
[ -x "$label" ] && names+=(label) programs+=("$label")
if [ -x "$window" ]; then
    names+=(dotforge) programs+=("$window")
else
    echo "startup.sh: no window at $window (build it with the default preset); measuring the bare window alone"
fi

times=$(mktemp)
trap 'rm -f "$times"' EXIT
count=${#names[@]}
warmup=3
for ((round = 0; round < rounds + warmup; round++)); do
    for ((turn = 0; turn < count; turn++)); do
        i=$(((round + turn) % count))
        start=$EPOCHREALTIME
        # A window that does not quit by itself runs into the timeout and stops the measurement.
        if ! timeout 20 "${programs[i]}" >/dev/null 2>&1; then
            echo "startup.sh: ${programs[i]} did not start and quit by itself" >&2
            exit 1
        fi
        end=$EPOCHREALTIME
        ((round < warmup)) || echo "${names[i]} ${start/./} ${end/./}" >>"$times"
    done
done

# Medians of each program's runs, in milliseconds.
awk -v rounds="$rounds" '
    { ms[$1, ++n[$1]] = ($3 - $2) / 1000 }
    function median(name,    i, j, t, k, v) {
        k = n[name]
        for (i = 1; i <= k; i++) v[i] = ms[name, i]
        for (i = 2; i <= k; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return k % 2 ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
    }
    END {
        bare = median("bare")
        printf "start-up medians of %d runs each, taking turns: bare Qt window %.1f ms", rounds, bare
        if ("label" in n) printf ", one Chinese label %.1f ms (%.2fx)", median("label"), median("label") / bare
        if ("dotforge" in n) {
            ratio = median("dotforge") / bare
            printf ", dotforge %.1f ms\n%-40s %8.2fx  goal <= 1.2x  %s\n", median("dotforge"),
                   "dotforge / bare Qt window", ratio, (ratio <= 1.2 ? "met" : "MISSED")
        } else {
            printf "\n"
        }
    }' "$times"
