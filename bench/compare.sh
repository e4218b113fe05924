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

awk -F, -v floor="$floor" -v busy="$busy" -v count="$count" '
    NR > 1 { median[$1] = $4 }
    END {
        cli = median["dotforge-cli"]; xxd = median["xxd -i"]; cp = median["cp"]
        printf "\n%d pictures, medians: dotforge-cli %.3f s, xxd -i %.3f s, cp %.3f s\n", count, cli, xxd, cp
        printf "%-40s %8.2fx  goal >= 10x   %s\n", "xxd -i / dotforge-cli", xxd / cli, (xxd / cli >= 10 ? "met" : "MISSED")
        printf "%-40s %8.2fx  goal <= 1.5x  %s\n", "dotforge-cli / cp", cli / cp, (cli / cp <= 1.5 ? "met" : "MISSED")
        extra = (busy - floor) / 1024
        printf "%-40s %8.2f MiB (%d KiB at --version, %d KiB on %d pictures)  goal < 8 MiB  %s\n",
               "peak memory above the floor", extra, floor, busy, count, (extra < 8 ? "met" : "MISSED")
    }' fast.csv xxd.csv
