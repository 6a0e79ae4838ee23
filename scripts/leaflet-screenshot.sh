#!/usr/bin/env bash
# Converts samples/kyoto.log into a Leaflet page (mode 1, --page leaflet) and takes its picture in
# headless Chromium, opened from disk, with stand-in tiles: docs/leaflet.png, the picture in the
# README.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(chromium fonts-dejavu-core fonts-ipafont-gothic)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
scripts/deps.sh "${packages[@]}"
if [ ! -x build/brackenfold-cli ]; then
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build --target brackenfold-cli
fi
[ -d tests/readers/node_modules/leaflet ] || (cd tests/readers && npm ci --no-audit --no-fund --loglevel=error)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp samples/kyoto.log "$work/"
cli=$PWD/build/brackenfold-cli
page=$(cd "$work" && SOURCE_DATE_EPOCH=1247590629 "$cli" --mode 1 --page leaflet \
  --width 900 --height 600 --zoom 16 --thin 3 --info kyoto.log | grep '\.htm$')
node tests/readers/leaflet-screenshot.js "$work/$page" docs/leaflet.png
