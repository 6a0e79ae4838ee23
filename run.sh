#!/usr/bin/env bash
# Builds Brackenfold and starts it. Installs the Debian packages it needs first.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build-essential cmake ninja-build libgtest-dev
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
# Until the window lands: convert the sample log in every way the command line offers.
out=$(mktemp -d)
cp samples/kyoto.log "$out/"
./build/brackenfold-cli --mode 0 "$out/kyoto.log"
./build/brackenfold-cli --mode 1 --info --pan "$out/kyoto.log"
echo "outputs in $out"
