#!/usr/bin/env bash
# Runs the libFuzzer targets (tests/fuzz/) with AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh [-t SECONDS] [-n RUNS] [-p PARALLEL] [TARGET...]
#
#   -t SECONDS   time for each target (default 60)
#   -n RUNS      stop a target after this many inputs as well (default: time only)
#   -p PARALLEL  targets run at the same time (default 1)
#   TARGET       gps_log export_data import_text marker_file settings_file (default: all)
#
# Builds in build-fuzz/ (or $FUZZ_BUILD_DIR). Each target's corpus starts from the inputs of the reference cases
# (tests/golden/) and grows in build-fuzz/corpus/<target>; logs go to build-fuzz/logs/ and an
# input that breaks a check is kept in build-fuzz/findings/<target>/. Ends non-zero on a finding.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=60
runs=-1
parallel=1
while getopts "t:n:p:h" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    n) runs=$OPTARG ;;
    p) parallel=$OPTARG ;;
    *) sed -n '2,15p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(gps_log export_data import_text marker_file settings_file)

scripts/deps.sh clang libclang-rt-14-dev libxml2-dev cmake ninja-build libgtest-dev || exit 1
out=${FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DBRACKENFOLD_FUZZ=ON -DBRACKENFOLD_SANITIZE=ON \
  -DBRACKENFOLD_TESTS=OFF -DBRACKENFOLD_GUI=OFF -DBRACKENFOLD_WERROR=ON >/dev/null || exit 1
cmake --build "$out" -j4 >/dev/null || { cmake --build "$out" -j1; exit 1; }

# The reference inputs each target starts from.
seed() {
  local target=$1 dir=$out/seeds/$1
  rm -rf "$dir"; mkdir -p "$dir"
  local pattern
  case $target in
    gps_log) pattern='tests/golden/*/input/*.log tests/golden/*/input/*.nmea' ;;
    export_data) pattern='tests/golden/*/input/*.csv' ;;
    import_text) pattern='tests/golden/mode2_*/input/* tests/golden/fail_stog_*/input/* tests/golden/*/expected/*.log.txt' ;;
    marker_file) pattern='tests/golden/*/expected/*.xml' ;;
    settings_file) pattern='tests/fuzz/settings_seeds/*' ;;
  esac
  local n=0 f
  for f in $pattern; do
    [ -f "$f" ] || continue
    n=$((n + 1)); cp "$f" "$dir/seed$n"
  done
}

# Scratch folders in memory when the machine has one: the targets write files for every input.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_target() {
  local target=$1
  mkdir -p "$out/corpus/$target" "$out/findings/$target" "$out/logs"
  seed "$target"
  local extra=()
  [ "$runs" -ge 0 ] && extra+=("-runs=$runs")
  "$out/tests/fuzz/fuzz_$target" -max_total_time="$seconds" "${extra[@]}" -print_final_stats=1 \
    -dict="tests/fuzz/$target.dict" -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$out/findings/$target/" "$out/corpus/$target" "$out/seeds/$target" \
    >"$out/logs/$target.log" 2>&1
}

pids=()
names=()
status=0
for target in "${targets[@]}"; do
  if [ ! -x "$out/tests/fuzz/fuzz_$target" ]; then echo "no such target: $target" >&2; exit 2; fi
  run_target "$target" &
  pids+=($!); names+=("$target")
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}"; rc=$?
  target=${names[$i]}
  log=$out/logs/$target.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  persec=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus=$(find "$out/corpus/$target" -type f | wc -l)
  if [ "$rc" -eq 0 ]; then
    printf '%-12s ok       %10s runs  %6s/s  corpus %s\n' "$target" "${execs:-?}" "${persec:-?}" "$corpus"
  else
    status=1
    printf '%-12s FINDING  %10s runs  (see %s and %s)\n' "$target" "${execs:-?}" "$log" "$out/findings/$target/"
    grep -m5 -E 'invariant broken|ERROR: |runtime error' "$log" | sed 's/^/    /'
  fi
done
exit $status
