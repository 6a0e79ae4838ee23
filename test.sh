#!/usr/bin/env bash
# Builds everything and runs every test: the unit and reference-file tests, then each stage
# under tests/stages/ (in name order). Installs the Debian packages it needs first.
set -uo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build-essential cmake ninja-build libgtest-dev qt6-base-dev libgl-dev fonts-ipafont-gothic strace || exit 1

passed=0
failed=0
run_stage() {
  local name=$1; shift
  echo "=== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "=== $name FAILED"; fi
}

build_and_ctest() {
  cmake -S . -B build -G Ninja -DBRACKENFOLD_WERROR=ON >/dev/null &&
  cmake --build build &&
  ctest --test-dir build --output-on-failure -j "$(nproc)"
}
run_stage "build and unit tests" build_and_ctest
for stage in tests/stages/*.sh; do
  [ -e "$stage" ] || continue
  run_stage "$(basename "$stage" .sh)" bash "$stage"
done
echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
