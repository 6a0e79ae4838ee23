#!/usr/bin/env bash
# Converts samples/kyoto.log into a Google Maps page (mode 1) and takes its picture in headless
# Chromium, with our stand-in for the Maps API drawing markers and line on a plain canvas:
# docs/page.png, the picture in the README.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(chromium fonts-dejavu-core)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
scripts/deps.sh "${packages[@]}"
if [ ! -x build/brackenfold-cli ]; then
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build --target brackenfold-cli
fi
[ -d tests/readers/node_modules/playwright-core ] || (cd tests/readers && npm ci --no-audit --no-fund --loglevel=error)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp samples/kyoto.log "$work/"
cli=$PWD/build/brackenfold-cli
page=$(cd "$work" && SOURCE_DATE_EPOCH=1247590629 "$cli" --mode 1 \
  --width 900 --height 600 --zoom 16 --thin 3 kyoto.log | grep '\.htm$')
node tests/readers/screenshot.js "$work/$page" docs/page.png
