#!/usr/bin/env bash
# Reads our outputs with real readers: every page through the XHTML 1.0 Strict DTD (xmllint),
# every KML file through gpsbabel, and the pages in headless Chromium with a stand-in for the
# Maps API; the Leaflet pages in Chromium from disk with Leaflet from its npm package and through
# the HTML5 parser parse5, every GPX file through gpsbabel and GDAL, and the logs of other
# receivers through gpsbabel's NMEA reader. Installs what it needs; exits non-zero when any
# check fails.
set -uo pipefail
cd "$(dirname "$0")/../.."

packages=(chromium gpsbabel gdal-bin w3c-sgml-lib libxml2-utils)
# Node and npm may come from elsewhere than Debian (then "npm" is no Debian package of its own).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
scripts/deps.sh "${packages[@]}" || exit 1

if [ ! -x build/brackenfold-cli ]; then
  { cmake -S . -B build -G Ninja >/dev/null && cmake --build build --target brackenfold-cli; } || exit 1
fi
(cd tests/readers && npm ci --no-audit --no-fund --loglevel=error) || exit 1

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
echo "--- pages in Chromium"
node tests/readers/page-test.js --cli build/brackenfold-cli --out "$out" || failed=1
echo "--- XHTML 1.0 Strict"
tests/readers/xhtml-check.sh tests/golden "$out" || failed=1
echo "--- KML read back by gpsbabel"
node tests/readers/kml-check.js tests/golden "$out" || failed=1
echo "--- Leaflet pages in Chromium, opened from disk"
node tests/readers/leaflet-test.js --cli build/brackenfold-cli --out "$out/leaflet" || failed=1
echo "--- Leaflet pages through the HTML5 parser"
node tests/readers/html5-check.js tests/golden "$out/leaflet" || failed=1
echo "--- GPX read back by gpsbabel and GDAL"
node tests/readers/gpx-check.js tests/golden "$out/leaflet" || failed=1
echo "--- logs of other receivers read by gpsbabel"
node tests/readers/nmea-check.js tests/golden || failed=1
exit "$failed"
