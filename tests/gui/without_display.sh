#!/bin/sh
# The window's program where no display is: --help and --version still answer, and a start says
# so in one line and ends with 1 instead of aborting. Usage: without_display.sh PROGRAM VERSION
set -u
program=$1 version=$2
fail() { echo "without_display: $*" >&2; exit 1; }
runtime=$(mktemp -d) || exit 1
trap 'rm -rf "$runtime"' EXIT
bare() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" "$program" "$@"; }
for flag in --help -h; do
  out=$(bare "$flag") || fail "$flag ended with $?"
  printf '%s\n' "$out" | grep -q '^Usage: brackenfold \[--help | --version\]$' || fail "$flag printed: $out"
done
for flag in --version -V; do
  out=$(bare "$flag") || fail "$flag ended with $?"
  [ "$out" = "brackenfold $version" ] || fail "$flag printed: $out"
done
err=$(bare 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "without a display the status is $status, not 1"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "without a display it said more than one line: $err"
case $err in "brackenfold: "*) ;; *) fail "without a display it said: $err" ;; esac
