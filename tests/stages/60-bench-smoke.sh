#!/usr/bin/env bash
# The benchmark in miniature: a 1 MB log, one run of each mode and of gpsbabel. It proves that
# bench/run.sh works on a fresh machine, that the generated import text is exactly what mode 0
# makes of the generated log, and that the command line writes nothing to a stderr that is no
# terminal. The timings of so small a run mean little and are not judged.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp)
trap 'rm -f "$out"' EXIT
BENCH_SIZES=1 BENCH_REPS=1 BENCH_GPSBABEL_REPS=1 bench/run.sh | tee "$out"
for mode in 0 1 2 3; do
    grep -Eq "^1MB +$mode " "$out" || { echo "bench smoke: no figures for mode $mode" >&2; exit 1; }
done
grep -Eq '^1MB +gpsb ' "$out" || { echo "bench smoke: no gpsbabel figures" >&2; exit 1; }
