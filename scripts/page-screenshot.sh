#!/usr/bin/env bash
# Converts samples/kyoto.log into a map page (mode 1) and takes its picture in headless Chromium,
# for the README:
#   scripts/page-screenshot.sh          the Google Maps page, served from 127.0.0.1, with our
#                                       stand-in for the Maps API drawing markers and line on a
#                                       plain canvas: docs/page.png
#   scripts/page-screenshot.sh leaflet  the Leaflet page, opened from disk, with stand-in tiles:
#                                       docs/leaflet.png
set -euo pipefail
cd "$(dirname "$0")/.."
style=${1:-v2}
case "$style" in
  v2) options=(); shooter=tests/readers/screenshot.js; picture=docs/page.png ;;
  leaflet) options=(--page leaflet --info); shooter=tests/readers/leaflet-screenshot.js; picture=docs/leaflet.png ;;
  *) echo "usage: $0 [v2|leaflet]" >&2; exit 2 ;;
esac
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
page=$(cd "$work" && SOURCE_DATE_EPOCH=1247590629 "$cli" --mode 1 "${options[@]}" \
  --width 900 --height 600 --zoom 16 --thin 3 kyoto.log | grep '\.htm$')
node "$shooter" "$work/$page" "$picture"
