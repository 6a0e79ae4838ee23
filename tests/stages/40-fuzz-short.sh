#!/usr/bin/env bash
# A short fuzzing run of every reader (about a minute in all), so that a regression that any
# input can reach shows in CI. Longer runs: scripts/fuzz.sh -t SECONDS.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/fuzz.sh -t 12 -p 1
