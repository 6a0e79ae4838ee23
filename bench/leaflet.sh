#!/usr/bin/env bash
# The Leaflet page and the GPX writer, timed: the page of a 100,000-point log (size, bytes a point,
# load time in headless Chromium from disk) and the GPX writer's throughput beside the KML
# writer's on one marker file: that of the track of a generated GPS log of BENCH_WRITER_MB.
#
#   bench/leaflet.sh
#   BENCH_POINTS=20000 BENCH_WRITER_MB=10 BENCH_REPS=1 bench/leaflet.sh     a quick look
#
# Settings (environment): BENCH_POINTS (default 100000), BENCH_WRITER_MB (MiB of the GPS log whose
# track the writers read, default 100), BENCH_REPS (default 3), BENCH_BUILD_DIR (build-bench).
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
points=${BENCH_POINTS:-100000}
writer_mb=${BENCH_WRITER_MB:-100}
reps=${BENCH_REPS:-3}
build=${BENCH_BUILD_DIR:-build-bench}

packages=(build-essential cmake ninja-build chromium)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
scripts/deps.sh "${packages[@]}"
[ -d tests/readers/node_modules/leaflet ] || (cd tests/readers && npm ci --no-audit --no-fund --loglevel=error)

mkdir -p "$build"
if ! cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRACKENFOLD_TESTS=OFF -DBRACKENFOLD_GUI=OFF \
        >"$build/bench-build.log" 2>&1 ||
   ! cmake --build "$build" -j "${BENCH_JOBS:-$(nproc)}" \
        --target brackenfold-cli brackenfold-bench-gen brackenfold-bench-writers >>"$build/bench-build.log" 2>&1; then
    cat "$build/bench-build.log" >&2
    exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/brackenfold-bench-leaflet.XXXXXX")
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1247590629

echo "Brackenfold Leaflet page and GPX benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo); $(chromium --version 2>/dev/null | head -n 1)"
node bench/leaflet-load.js "$build/brackenfold-cli" "$work/page" "$points" "$reps"

"$build/bench/brackenfold-bench-gen" import "${writer_mb}M" "$work/import.txt"
(cd "$work" && "$OLDPWD/$build/brackenfold-cli" --mode 2 import.txt >/dev/null)
marker=$(ls "$work"/*_import.xml)
cat "$marker" >/dev/null  # into the file cache
echo "writers on the marker file of the track of a ${writer_mb} MB GPS log, best of $reps:"
"$build/bench/brackenfold-bench-writers" "$marker" "$reps"
