#!/usr/bin/env bash
# The README's pictures of the tour: plays tools/scripts/tour.json in a 1280x720 window on a
# private Xvfb from a fresh store, a picture every half second of the run, and copies the four
# the README shows, each picked by the report event of its stage (a stage the tour does not
# reach yet is said and skipped).
#
#   tools/tour-pictures.sh [OUT_DIR]      (default docs/tour; SKYLINE=path picks the executable)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe=${SKYLINE:-$top/build/release/src/app/skyline}
out=${1:-$top/docs/tour}
[ -x "$exe" ] || { echo "tour-pictures: no executable at $exe (build first)" >&2; exit 1; }
for tool in Xvfb jq; do command -v "$tool" >/dev/null || { echo "tour-pictures: $tool is missing (scripts/setup)" >&2; exit 1; }; done

work=$(mktemp -d)
xvfb=
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
# Xvfb picks a free display itself and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "tour-pictures: Xvfb did not start" >&2; exit 1; }

DISPLAY=":$(cat "$work/display")" XDG_STATE_HOME="$work/state" "$exe" --data-dir "$work/data" \
  --scene Start --device-memory 12288 --seed 12 --frames 36000 --window 1280x720 \
  --script "$top/tools/scripts/tour.json" --report "$work/r.json" --screenshot-every 0.5 "$work/shots" \
  --log-level warning

mkdir -p "$out"
# name, the stage's event, seconds after it[, the object it is about]
pick() {
  local name=$1 what=$2 after=$3 who=${4:-} frame file
  frame=$(jq -r --arg w "$what" --argjson a "$after" --arg who "$who" \
    '[.events[] | select(.what == $w and ($who == "" or .detail.name == $who))][0].frame // empty
     | . + ($a * 60 | floor)' "$work/r.json")
  if [ -z "$frame" ]; then echo "tour-pictures: $name: the tour has no \"$what\" yet"; return; fi
  file=$(jq -r --argjson f "$frame" \
    '[.events[] | select(.what == "screenshot saved" and .frame >= $f)][0].detail.file // empty' "$work/r.json")
  if [ -z "$file" ]; then echo "tour-pictures: $name: no picture after frame $frame"; return; fi
  cp "$work/shots/$file" "$out/$name.png"
  echo "tour-pictures: $out/$name.png ($what + ${after}s, $file)"
}
pick on-foot "player sprinted" 1.5
pick fight "blow landed" 0
pick wall "wall top reached" 0.5
pick wheel "car stopped at light" 2 ParkedCar
