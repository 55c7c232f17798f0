#!/usr/bin/env bash
# Every picture the README shows, made from the current build in a window on a private Xvfb from
# fresh stores: docs/screenshot.png (the city at level 1), docs/screenshot-figures.png (people and
# vehicles), docs/radar.png and docs/bigmap.png (where
# this tree has their scripts), docs/tour/*.png (the tour, tools/scripts/tour.json, a picture every
# half second of the run; the four the README shows are each picked by the report event of its
# stage), docs/mission.png and docs/vehicles/driving-panel.png (filmed the same way). The runs are
# deterministic, so the same build makes the same files.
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
# People and vehicles as they read: the figures by role, the cars in their colours.
shot screenshot-figures tools/scripts/figures-picture.json --frames 150

# A filmed run, a picture every half second: its name (the folder of its pictures), then the
# run's arguments.
film() {
  local run=$1
  shift
  "$exe" --data-dir "$work/data-$run" "$@" --report "$work/$run.json" --screenshot-every 0.5 "$work/shots-$run" \
    --log-level warning
}
# The picture of a filmed run that follows an event: run, picture's name (under docs), the event,
# seconds after it[, the object it is about].
pick() {
  local run=$1 name=$2 what=$3 after=$4 who=${5:-} frame file
  frame=$(jq -r --arg w "$what" --argjson a "$after" --arg who "$who" \
    '[.events[] | select(.what == $w and ($who == "" or .detail.name == $who or .detail.object == $who))][0].frame
     // empty | . + ($a * 60 | floor)' "$work/$run.json")
  if [ -z "$frame" ]; then echo "readme-pictures: $name: the $run run has no \"$what\" yet"; return; fi
  file=$(jq -r --argjson f "$frame" \
    '[.events[] | select(.what == "screenshot saved" and .frame >= $f)][0].detail.file // empty' "$work/$run.json")
  if [ -z "$file" ]; then echo "readme-pictures: $name: no picture after frame $frame"; return; fi
  mkdir -p "$(dirname "$out/$name.png")"
  cp "$work/shots-$run/$file" "$out/$name.png"
  echo "readme-pictures: $out/$name.png ($what + ${after}s, $file)"
}

film tour --scene Start --device-memory 12288 --seed 12 --frames 36000 --window 1280x720 \
  --script "$top/tools/scripts/tour.json"
pick tour tour/on-foot "player sprinted" 1.5
pick tour tour/fight "blow landed" 0
pick tour tour/wall "wall top reached" 0.5
pick tour tour/wheel "car stopped at light" 2 ParkedCar

# Mission 2 on the drive to Rosa's garage, her line in the dialogue box.
film mission --scene GamePlay --window 960x540 --seconds 38 --script "$top/tools/scripts/mission-picture.json"
pick mission mission "object steered" 3 MissionCar
# At the wheel after the hand-brake turn: the radio's buttons and the skid marks.
film vehicle --scene GamePlay --window 1280x720 --seconds 16 --script "$top/tools/scripts/city-vehicle-extras.json"
pick vehicle vehicles/driving-panel "skid marks started" 2

[ -z "$check" ] && exit 0
stale=0
for made in "$out"/*.png "$out"/*/*.png; do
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
