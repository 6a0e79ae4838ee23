#!/usr/bin/env bash
# The benchmark in miniature: a 1 MB log, one run of each mode and of gpsbabel, and a batch of
# four 1 MB logs with --jobs 4. It proves that bench/run.sh works on a fresh machine, that the
# generated import text is exactly what mode 0 makes of the generated log, that four files at
# once leave exactly the bytes of one after the other, and that the command line writes nothing
# to a stderr that is no terminal. The timings of so small a run mean little and are not judged.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp)
trap 'rm -f "$out"' EXIT
BENCH_SIZES=1 BENCH_REPS=1 BENCH_GPSBABEL_REPS=1 BENCH_BATCH_LOGS=4 BENCH_BATCH_SIZE=1 BENCH_BATCH_JOBS=4 \
    bench/run.sh | tee "$out"
for mode in 0 1 2 3; do
    grep -Eq "^1MB +$mode " "$out" || { echo "bench smoke: no figures for mode $mode" >&2; exit 1; }
    grep -Eq "^(met|short): +mode $mode, 1 MB: " "$out" || { echo "bench smoke: mode $mode not judged" >&2; exit 1; }
done
grep -Eq '^1MB +gpsb ' "$out" || { echo "bench smoke: no gpsbabel figures" >&2; exit 1; }
for mode in 0 1; do
    grep -Eq "^$mode +[0-9.]+ +[0-9.]+ +[0-9.]+ " "$out" || { echo "bench smoke: no -j 4 figures for mode $mode" >&2; exit 1; }
done
grep -Eq '^(met|short): +batch, mode 1: -j 4 ' "$out" || { echo "bench smoke: the batch is not judged" >&2; exit 1; }
grep -Eq '^(met|short): +batch, mode 1, fsync a no-op: -j 4 ' "$out" || { echo "bench smoke: no unsynced batch" >&2; exit 1; }
grep -Eq '^note: +batch, mode 1: dd writes the batch.s files, synced, [0-9.]+x as fast 4 at once' "$out" ||
    { echo "bench smoke: no floor of the batch" >&2; exit 1; }
grep -Eq '^note: +batch, mode 1: dd writes the batch.s files into the page cache alone [0-9.]+x' "$out" ||
    { echo "bench smoke: no page cache floor of the batch" >&2; exit 1; }
# The Leaflet page in Chromium and the two marker file writers, in miniature.
BENCH_POINTS=2000 BENCH_WRITER_MB=1 BENCH_REPS=1 bench/leaflet.sh | tee "$out"
grep -q '^Leaflet page of 2000 points' "$out" || { echo "bench smoke: no Leaflet page figures" >&2; exit 1; }
grep -Eq '^GPX +[0-9]' "$out" || { echo "bench smoke: no GPX writer figures" >&2; exit 1; }
