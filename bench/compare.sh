#!/usr/bin/env bash
# Whole processes on this machine, in one run: dotforge-cli converting 1,000 different 320 x 200 pictures to C
# listings in one call, beside `xxd -i` over the same 1,000 pixel blocks (one call a block, as a build would
# run it) and beside `cp` of the 1,000 finished listings, the limit: the same bytes written. Then the peak
# memory of the 1,000-picture run beside the process's own floor.
# Usage: bench/compare.sh [BUILD_DIR]   (default build-bench; TMPDIR chooses where the files go)
set -euo pipefail

build=$(cd "${1:-build-bench}" && pwd)
count=1000
for tool in hyperfine xxd /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing (make setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/dotforge-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir pictures blocks copies arrays
"$build/bench/make_pictures" pictures "$count"
mv pictures/*.raw blocks/
"$build/dotforge-cli" pictures/*.bmp # the finished listings that cp copies, and a check that all convert

# xxd takes seconds a run, the other two well under one: each gets runs enough for a steady median.
hyperfine --style basic --warmup 2 --min-runs 15 --export-csv fast.csv \
    --command-name dotforge-cli "'$build/dotforge-cli' pictures/*.bmp" \
    --command-name cp 'cp pictures/*.lcm copies/'
hyperfine --style basic --warmup 1 --runs 3 --export-csv xxd.csv \
    --command-name 'xxd -i' 'for f in blocks/*.raw; do xxd -i "$f" > arrays/"${f#blocks/}".h; done'

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
floor=$(peak "$build/dotforge-cli" --version)
busy=$(peak "$build/dotforge-cli" pictures/*.bmp)

# Goals are judged on processor time (user + system, the mean that hyperfine reports, children included): on
# a shared machine the wall clock also counts the time spent waiting for a core. On a memory file system the
# kernel's work for the files is done in the processes themselves, so nothing escapes it. Wall-clock medians
# stand beside.
awk -F, -v floor="$floor" -v busy="$busy" -v count="$count" '
    NR > 1 && $1 != "command" { wall[$1] = $4; cpu[$1] = $5 + $6 }
    END {
        printf "\n%d pictures, processor time (wall-clock median): dotforge-cli %.3f s (%.3f s), xxd -i %.3f s (%.3f s), cp %.3f s (%.3f s)\n",
               count, cpu["dotforge-cli"], wall["dotforge-cli"], cpu["xxd -i"], wall["xxd -i"], cpu["cp"], wall["cp"]
        r = cpu["xxd -i"] / cpu["dotforge-cli"]; w = wall["xxd -i"] / wall["dotforge-cli"]
        printf "%-32s %8.2fx (wall %6.2fx)  goal >= 10x   %s\n", "xxd -i / dotforge-cli", r, w, (r >= 10 ? "met" : "MISSED")
        r = cpu["dotforge-cli"] / cpu["cp"]; w = wall["dotforge-cli"] / wall["cp"]
        printf "%-32s %8.2fx (wall %6.2fx)  goal <= 1.5x  %s\n", "dotforge-cli / cp", r, w, (r <= 1.5 ? "met" : "MISSED")
        extra = (busy - floor) / 1024
        printf "%-32s %8.2f MiB (%d KiB at --version, %d KiB on %d pictures)  goal < 8 MiB  %s\n",
               "peak memory above the floor", extra, floor, busy, count, (extra < 8 ? "met" : "MISSED")
    }' fast.csv xxd.csv
