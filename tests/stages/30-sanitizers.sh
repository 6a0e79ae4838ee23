#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer:
# a memory fault or undefined behaviour anywhere the tests reach fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/deps.sh build-essential cmake ninja-build libgtest-dev
cmake -S . -B build-asan -G Ninja -DBRACKENFOLD_SANITIZE=ON -DBRACKENFOLD_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-asan -j4
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
