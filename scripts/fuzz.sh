#!/usr/bin/env bash
# Runs each fuzz target for a set time. Each target's corpus grows from run to run in fuzz-out/TARGET/corpus,
# starting from the seeds the build writes; a crashing input lands in fuzz-out/TARGET/ and fails the run.
# Every run is logged in fuzz-out/runs.tsv, and the totals of all runs so far are printed at the end.
#
# Usage: scripts/fuzz.sh SECONDS [TARGET...]   (targets: intake convert split_path png listing formats; default
# all six)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(intake convert split_path png listing formats)

bin=${FUZZ_BIN_DIR:-build-fuzz/fuzz}  # another folder lets a long run go on while the build changes
out=fuzz-out
status=0
for target in "${targets[@]}"; do
    # The intake reads files larger than the reader's 66 KiB window; the conversion checks are costly per pixel
    # and the output's edges (16-value lines, 8-row pages, 320 columns, 200 rows) all fit into 4 KiB. A listing's
    # grammar is all in its header and a few lines of values, so 4 KiB of text reaches every part of the reader.
    # The formats' writers take any bytes as data; 4 KiB crosses their lines, and the names and attributes fit.
    case $target in
        intake) seeds=$bin/seeds/bmp dict=fuzz/bmp.dict max_len=131072 ;;
        convert) seeds=$bin/seeds/bmp dict=fuzz/bmp.dict max_len=4096 ;;
        png) seeds=$bin/seeds/png dict=fuzz/png.dict max_len=131072 ;;
        listing) seeds=$bin/seeds/listing dict=fuzz/listing.dict max_len=4096 ;;
        formats) seeds=$bin/seeds/listing dict=fuzz/formats.dict max_len=4096 ;;
        split_path) seeds=$bin/seeds/path dict=fuzz/path.dict max_len=1024 ;;
        *) echo "fuzz.sh: unknown target $target" >&2; exit 2 ;;
    esac
    mkdir -p "$out/$target/corpus"
    log=$out/$target/last.log
    # A single allocation above 64 MiB (the pixels of the largest picture read in colour) is a fault in itself.
    result=ok
    "$bin/fuzz_$target" -max_total_time="$seconds" -max_len=$max_len -dict=$dict -timeout=10 \
        -malloc_limit_mb=65 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/$target/" \
        "$out/$target/corpus" "$seeds" >"$log" 2>&1 || result=FAILED
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    printf '%s\t%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$target" "$seconds" "${executions:-0}" "$result" |
        tee -a "$out/runs.tsv"
    if [ "$result" != ok ]; then
        status=1
        tail -n 60 "$log" >&2
    fi
done

echo "All runs so far (fuzz-out/runs.tsv): target, seconds, executions, failed runs"
awk -F'\t' '{ s[$2] += $3; e[$2] += $4; if ($5 != "ok") f[$2]++ }
    END { for (t in s) printf "  %-10s %8d s %12d executions %3d failed\n", t, s[t], e[t], f[t] }' "$out/runs.tsv"
exit $status
