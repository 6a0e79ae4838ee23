#!/usr/bin/env bash
# Takes the README's picture of the window: starts it under Xvfb (no settings file, its own
# runtime folder), chooses mode 1 so the options show enabled, and saves docs/window.png.
# Usage: scripts/window-screenshot.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/window.png}
scripts/deps.sh build-essential cmake ninja-build libgtest-dev qt6-base-dev libgl-dev \
  fonts-ipafont-gothic xvfb xauth xdotool imagemagick
if [ ! -x build/app/brackenfold ]; then
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build --target brackenfold
fi
mkdir -p "$(dirname "$out")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/shot.sh" <<'INNER'
set -euo pipefail
out=$1 work=$2
mkdir -p -m 700 "$work/config" "$work/runtime"
XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb ./build/app/brackenfold &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
win=$(timeout 20 xdotool search --sync --onlyvisible --name 'Brackenfold' | head -n 1)
sleep 1
# Mode 1: "GPS-CS1K → GoogleMaps,GoogleEarth" (Frame4 at 6,9; the button at 3,36 inside it).
xdotool mousemove --window "$win" 20 53 click 1
sleep 1
import -window "$win" "$out"
INNER
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash "$work/shot.sh" "$out" "$work"
echo "wrote $out"
