#!/usr/bin/env bash
# Every picture the README shows, made from the current build in a window on a private Xvfb from
# fresh stores: docs/screenshot.png (the city at level 1), docs/radar.png and docs/bigmap.png (where
# this tree has their scripts) and docs/tour/*.png (the tour,
# tools/scripts/tour.json, a picture every half second of the run; the four the README shows are
# each picked by the report event of its stage). The runs are deterministic, so the same build
# makes the same files.
#
#   tools/readme-pictures.sh [OUT_DIR]   write them (default docs; SKYLINE=path picks the executable)
#   tools/readme-pictures.sh --check     make them afresh and fail, naming each, where the committed
#                                        ones differ (CI runs this)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe=${SKYLINE:-$top/build/release/src/app/skyline}
check=
if [ "${1:-}" = --check ]; then check=1; shift; fi
[ -x "$exe" ] || { echo "readme-pictures: no executable at $exe (build first)" >&2; exit 1; }
for tool in Xvfb jq; do command -v "$tool" >/dev/null || { echo "readme-pictures: $tool is missing (scripts/setup)" >&2; exit 1; }; done

work=$(mktemp -d)
out=${1:-$top/docs}
[ -n "$check" ] && out=$work/made
xvfb=
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
# Xvfb picks a free display itself and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "readme-pictures: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
mkdir -p "$out/tour"

# One picture at the end of a run on a fresh store: name, then the run's arguments. A script
# this tree does not have yet is said and skipped.
shot() {
  local name=$1 script=$2
  shift 2
  if [ ! -f "$top/$script" ]; then echo "readme-pictures: $name: no $script in this tree"; return; fi
  "$exe" --data-dir "$work/data-$name" --scene GamePlay --script "$top/$script" "$@" \
    --screenshot "$out/$name.png" --log-level warning
  echo "readme-pictures: $out/$name.png"
}
# The headline picture (the README's own command), the radar and the big map.
shot screenshot tools/scripts/city-screenshot.json --frames 300
shot radar tools/scripts/city-radar.json --window 1280x720 --seconds 12
shot bigmap tools/scripts/city-map.json --window 1920x1080 --seconds 8

"$exe" --data-dir "$work/data" \
  --scene Start --device-memory 12288 --seed 12 --frames 36000 --window 1280x720 \
  --script "$top/tools/scripts/tour.json" --report "$work/r.json" --screenshot-every 0.5 "$work/shots" \
  --log-level warning

# name, the stage's event, seconds after it[, the object it is about]
pick() {
  local name=$1 what=$2 after=$3 who=${4:-} frame file
  frame=$(jq -r --arg w "$what" --argjson a "$after" --arg who "$who" \
    '[.events[] | select(.what == $w and ($who == "" or .detail.name == $who))][0].frame // empty
     | . + ($a * 60 | floor)' "$work/r.json")
  if [ -z "$frame" ]; then echo "readme-pictures: $name: the tour has no \"$what\" yet"; return; fi
  file=$(jq -r --argjson f "$frame" \
    '[.events[] | select(.what == "screenshot saved" and .frame >= $f)][0].detail.file // empty' "$work/r.json")
  if [ -z "$file" ]; then echo "readme-pictures: $name: no picture after frame $frame"; return; fi
  cp "$work/shots/$file" "$out/tour/$name.png"
  echo "readme-pictures: $out/tour/$name.png ($what + ${after}s, $file)"
}
pick on-foot "player sprinted" 1.5
pick fight "blow landed" 0
pick wall "wall top reached" 0.5
pick wheel "car stopped at light" 2 ParkedCar

[ -z "$check" ] && exit 0
stale=0
for made in "$out"/*.png "$out"/tour/*.png; do
  name=${made#"$out/"}
  if ! cmp -s "$made" "$top/docs/$name"; then
    echo "readme-pictures: docs/$name differs from what the current build makes: run tools/readme-pictures.sh" >&2
    stale=1
  fi
done
# A picture the README shows that no run here makes is said (it cannot be checked).
for shown in $(grep -o '](docs/[^)]*\.png)' "$top/README.md" | sed 's/^](docs\///; s/)$//' | sort -u); do
  [ -f "$out/$shown" ] || echo "readme-pictures: docs/$shown: no run of this script makes it yet" >&2
done
[ "$stale" = 0 ] && echo "readme-pictures: every README picture it makes is current"
exit "$stale"
