#!/usr/bin/env bash
# The Debian package as a user gets it: built with CPack (hardened as Debian builds), checked by
# lintian (no errors), installed with apt-get, then the installed programs, man pages, completion,
# desktop entry and AppStream metadata are tried. The package is removed again at the end, so the
# other stages see the machine as before.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD
scripts/deps.sh build-essential cmake ninja-build qt6-base-dev libgl-dev dpkg-dev file lintian man-db \
  appstream desktop-file-utils
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
fail() { echo "package: $*" >&2; exit 1; }
if dpkg-query -W -f='${Status}' brackenfold 2>/dev/null | grep -q 'install ok installed'; then
  fail "brackenfold is installed already; remove it first (apt-get remove brackenfold)"
fi

work=$(mktemp -d)
chmod 755 "$work"  # apt reads the .deb as its own user
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q --purge \
      -o DPkg::Lock::Timeout=300 brackenfold >/dev/null || echo "package: could not remove brackenfold" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "--- build the package"
# The flags of a Debian build (build type None: they alone decide), no -Werror: a distribution
# build must not break on a new compiler's new warning.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS" LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
  cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=None -DBRACKENFOLD_TESTS=OFF >/dev/null
cmake --build "$work/build" -j "$(nproc)" >/dev/null
(cd "$work/build" && cpack -G DEB >/dev/null)
deb=$(ls "$work"/build/brackenfold_*.deb)
dpkg-deb -f "$deb" Depends
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins 'fonts-ipafont-gothic | fonts-noto-cjk'; do
  [[ ", $depends," == *", $lib"[\ ,]* ]] || fail "Depends does not name $lib"
done

echo "--- lintian"
status=0
report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
grep -v '^running with root' <<<"$report" || true
[ "$status" -eq 0 ] || fail "lintian found errors"

echo "--- install"
cp "$deb" "$work/"
# A slim image may keep man pages out of every package; this one's are wanted.
(cd "$work" && "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
  -o DPkg::Lock::Timeout=300 -o Dpkg::Options::=--path-include='/usr/share/man/man1/brackenfold*' \
  "./$(basename "$deb")" >/dev/null)
installed=1

echo "--- the installed programs"
[ "$(command -v brackenfold-cli)" = /usr/bin/brackenfold-cli ] || fail "brackenfold-cli is not /usr/bin/brackenfold-cli"
mkdir "$work/in"
cp samples/kyoto.log samples/osaka.txt samples/nara.csv "$work/in/"
cd "$work/in"
export SOURCE_DATE_EPOCH=1247623029 TZ=UTC XDG_CONFIG_HOME="$work/config"
out=$(brackenfold-cli kyoto.log) || fail "brackenfold-cli kyoto.log failed"
[ "$out" = $'正常に処理が終了しました\n20090715015709_kyoto.log.txt' ] || fail "unexpected output: $out"
[ "$(grep -c $'\r$' 20090715015709_kyoto.log.txt)" -eq "$(grep -c '^\$GPGGA' kyoto.log)" ] ||
  fail "the import text does not hold one line per GGA sentence"
brackenfold-cli --mode 1 kyoto.log >/dev/null || fail "mode 1 of kyoto.log failed"
brackenfold-cli --mode 2 osaka.txt >/dev/null || fail "mode 2 of osaka.txt failed"
brackenfold-cli --mode 3 nara.csv >/dev/null || fail "mode 3 of nara.csv failed"
for f in 20090715015709_20090715015709_kyoto.log 20090715015709_osaka 20090715015709_20090715015709_nara.csv; do
  for ext in htm xml kml; do [ -s "$f.$ext" ] || fail "no $f.$ext"; done
done
cmp "$src/samples/kyoto.log" kyoto.log || fail "the input changed"
cd "$src"

echo "--- man pages, completion, desktop entry, AppStream"
[ "$(man -w brackenfold-cli)" = /usr/share/man/man1/brackenfold-cli.1.gz ] || fail "man -w brackenfold-cli: $(man -w brackenfold-cli 2>&1)"
man -w brackenfold >/dev/null || fail "no man page for brackenfold"
for page in brackenfold-cli brackenfold; do
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 "$page" 2>&1 >/dev/null) || fail "man $page failed"
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
words=$(bash -c 'source /usr/share/bash-completion/completions/brackenfold-cli
  COMP_WORDS=(brackenfold-cli --mo); COMP_CWORD=1; _brackenfold_cli; echo "${COMPREPLY[*]}"
  COMP_WORDS=(brackenfold-cli --mode ""); COMP_CWORD=2; _brackenfold_cli; echo "${COMPREPLY[*]}"')
[ "$words" = $'--mode\n0 1 2 3' ] || fail "the completion offers: $words"
desktop=/usr/share/applications/org.example.brackenfold.desktop
hints=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $hints"
[ -z "$hints" ] || fail "desktop-file-validate: $hints"
metainfo=/usr/share/metainfo/org.example.brackenfold.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate failed"
# The screenshot is the README's picture of the window: its size as the metadata states it.
size=$(file -b "$src/docs/window.png" | grep -o '[0-9]* x [0-9]*')
grep -q "width=\"${size% x *}\" height=\"${size#* x }\"" "$metainfo" ||
  fail "the screenshot in $metainfo is not $size as docs/window.png"
version=$(dpkg-deb -f "$deb" Version)
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY brackenfold --version)" = "brackenfold $version" ] ||
  fail "the installed brackenfold does not answer --version without a display"
echo "package: built, lintian-clean, installed, converted the samples, man pages and metadata found"
