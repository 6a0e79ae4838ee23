#!/usr/bin/env bash
# The window as a person uses it, on a real X server (Xvfb): a second copy is refused, mode 1 is
# chosen and saved, and a GPS-CS1K log dragged from another program onto Frame1 gives the page,
# the marker file and the KML, then the completion box. Then the same with the keyboard alone:
# Ctrl+O, the path typed into Qt's own file dialog, Return. Last, a large log is dragged
# and the window gets SIGTERM while it converts: it ends with 143 and leaves only the input.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/deps.sh build-essential cmake ninja-build libgtest-dev qt6-base-dev libgl-dev fonts-ipafont-gothic \
  xvfb xauth xdotool
if [ ! -x build/app/brackenfold ] || [ ! -x build/tests/gui/brackenfold_drag_source ] ||
   [ ! -x build/bench/brackenfold-bench-gen ]; then
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build --target brackenfold brackenfold_drag_source brackenfold-bench-gen
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/session.sh" <<'INNER'
set -euo pipefail
work=$1
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
# No desktop's platform theme: the file dialog is Qt's own, the same on every machine.
unset QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP DESKTOP_SESSION
mkdir -p -m 700 "$work/config" "$work/runtime" "$work/in" "$work/keys" "$work/gnss"
cp samples/kyoto.log "$work/in/"
cp samples/kyoto.log "$work/keys/"
cp tests/golden/anynmea_mode0_santiago/input/santiago.nmea "$work/gnss/"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
fail() { echo "window_x11: $*" >&2; exit 1; }
find_window() {  # waits up to 15 s for a visible window named like $1, prints the ids
  # Polled rather than `search --sync`: a window that closes while xdotool walks the tree
  # (a progress dialog, a file dialog) makes xdotool die with BadWindow.
  local ids
  for _ in $(seq 150); do
    ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) && [ -n "$ids" ] && {
      printf '%s\n' "$ids"; return 0; }
    sleep 0.1
  done
  return 1
}
box_wait() {  # waits for a message box, prints its window id
  find_window "^Dunmarrow" | head -n 1
}
drag_onto_frame1() {  # drags the file $1 from another program onto Frame1 and lets go
  ./build/tests/gui/brackenfold_drag_source "$1" & pids+=($!)
  local src
  src=$(find_window '^brackenfold-drag-source$' | tail -n 1)
  sleep 0.5
  xdotool mousemove --window "$src" 60 40 mousedown 1
  for step in 0 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$win" $((434 - step * 8)) 64
    sleep 0.1
  done
  xdotool mouseup 1
}
box_close() {
  xdotool windowfocus --sync "$1" key Return
  for _ in $(seq 50); do xdotool search --onlyvisible --name "^Dunmarrow" >/dev/null || return 0; sleep 0.1; done
  fail "the box did not close"
}

./build/app/brackenfold & winpid=$!; pids+=($winpid)
win=$(find_window '^Brackenfold\(Ver\. 1\.09\)$' | head -n 1)
[ -n "$win" ] || fail "the window did not open"
sleep 1

# A second copy shows its box and ends without a window of its own.
./build/app/brackenfold & second=$!; pids+=($second)
box=$(box_wait) || fail "the second copy showed no box"
[ "$(xdotool search --onlyvisible --name '^Brackenfold' | wc -l)" -eq 1 ] || fail "the second copy opened a window"
box_close "$box"
wait "$second" || fail "the second copy did not end cleanly"

# Mode 1, then save: the defaults go to the settings file.
xdotool mousemove --window "$win" 20 53 click 1
sleep 0.5
xdotool mousemove --window "$win" 237 315 click 1
sleep 0.5
ini="$work/config/brackenfold/Wayquill.ini"
[ -f "$ini" ] || fail "save wrote no settings file"
printf '[WIDTH]\r\nSIZE=1200\r\n[HEIGHT]\r\nSIZE=900\r\n[ZOOM]\r\nSIZE=07\r\n[KEY]\r\nKEY=\r\n[NMEA]\r\nANY=0\r\n[PAGE]\r\nSTYLE=v2\r\n[GPX]\r\nWRITE=0\r\n' | cmp - "$ini" ||
  fail "unexpected settings file"
[ "$(stat -c %a "$ini")" = 600 ] || fail "settings file is not for its owner only"

# A real drag from another program onto Frame1.
drag_onto_frame1 "$work/in/kyoto.log"
box=$(box_wait) || fail "the drop showed no box"
for ext in htm xml kml; do
  ls "$work/in"/*_*_kyoto.log.$ext >/dev/null 2>&1 || fail "no .$ext written"
done
if ls "$work/in"/*.txt >/dev/null 2>&1; then fail "the intermediate file stayed"; fi
cmp samples/kyoto.log "$work/in/kyoto.log" || fail "the input changed"
box_close "$box"

# The keyboard alone: Ctrl+O in the window, the path typed into the dialog's name field, Return.
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 0.3
xdotool key --window "$win" ctrl+o
dialog=$(find_window '^変換するファイルを選択$' | head -n 1) ||
  fail "Ctrl+O opened no file dialog"
[ -n "$dialog" ] || fail "Ctrl+O opened no file dialog"
sleep 0.5
# xdotool can lose a key while the name field's completer pops up; the dialog then tells of a
# file not found, in a box of its own title. That box is closed and the name typed once more.
for attempt in 1 2 3; do
  xdotool windowfocus --sync "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 30 "$work/keys/kyoto.log"
  sleep 0.3
  xdotool key Return
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^Dunmarrow" >/dev/null 2>&1 && break 2
    if [ "$(xdotool search --onlyvisible --name '^変換するファイルを選択$' 2>/dev/null | wc -l)" -ge 2 ]; then
      xdotool key Return
      sleep 0.3
      break
    fi
    sleep 0.1
  done
done
box=$(box_wait) || fail "the chosen file showed no box"
for ext in htm xml kml; do
  ls "$work/keys"/*_*_kyoto.log.$ext >/dev/null 2>&1 || fail "the chosen file gave no .$ext"
done
if ls "$work/keys"/*.txt >/dev/null 2>&1; then fail "the intermediate file of the chosen file stayed"; fi
cmp samples/kyoto.log "$work/keys/kyoto.log" || fail "the chosen input changed"
box_close "$box"

# Another receiver's log ($GNGGA, south and west) with Chk_AnyNmea of the frame 拡張 checked.
xdotool mousemove --window "$win" 26 423 click 1
sleep 0.5
drag_onto_frame1 "$work/gnss/santiago.nmea"
box=$(box_wait) || fail "the other receiver's log showed no box"
marker=$(ls "$work/gnss"/*_*_santiago.nmea.xml 2>/dev/null) || fail "the other receiver's log gave no marker file"
grep -q 'lat="-33.444508" lng="-70.653036"' "$marker" || fail "south and west did not come out negative"
box_close "$box"

# SIGTERM while a large log converts: the window ends with 143, its hidden temporary files go,
# and no file is left under a final name.
mkdir -p "$work/big"
./build/bench/brackenfold-bench-gen log 200M "$work/big/big.log"
cp "$work/big/big.log" "$work/big.copy"
drag_onto_frame1 "$work/big/big.log"
for _ in $(seq 200); do
  ls -A "$work/big" | grep -q '^\.' && break
  sleep 0.05
done
ls -A "$work/big" | grep -q '^\.' || fail "the large drop wrote no temporary file"
kill -TERM "$winpid"
status=0
wait "$winpid" || status=$?
[ "$status" = 143 ] || fail "the window ended with $status after SIGTERM, not 143"
[ "$(ls -A "$work/big")" = big.log ] || fail "left after SIGTERM: $(ls -A "$work/big" | tr '\n' ' ')"
cmp "$work/big.copy" "$work/big/big.log" || fail "the input changed"
echo "window_x11: refused second copy, save, a dragged log, a log chosen with the keyboard, another receiver's log and SIGTERM during a conversion all worked"
INNER
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash "$work/session.sh" "$work"
