#!/usr/bin/env bash
# Builds Brackenfold and opens its window. Installs the Debian packages it needs first.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build-essential cmake ninja-build libgtest-dev qt6-base-dev libgl-dev fonts-ipafont-gothic \
  xvfb xauth
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found; to try the window without one: xvfb-run -a ./build/app/brackenfold" >&2
  exit 1
fi
exec ./build/app/brackenfold "$@"
