#!/usr/bin/env bash
# A picture per stage of the second tour (tools/scripts/tour2.json), made from the current build
# in a 1920x1080 window (the headless screen's size, so the big map's touches land where the
# headless run's do) on a private Xvfb from a fresh store, against the local ad service (its own
# content with the timed in-play and vehicle-pickup ads off, as tests/app/Tour2RunTest has it) and
# a local time service on 127.0.0.1. The run takes a picture every half second; each stage's
# picture is the one that follows its report event. Then, an hour later by the buildings' clock,
# the same store is launched again for tools/scripts/tour2-rent.json (the rent collected, the pub
# visited), filmed the same way. The README shows them (docs/tour2/).
#
#   tools/tour-pictures.sh [OUT_DIR]   (default docs/tour2; SKYLINE=path picks the executable,
#                                      XVFB_DISPLAY=N a display number instead of a free one)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe=${SKYLINE:-$top/build/release/src/app/skyline}
ads=${ADSERVICE:-$top/build/release/tools/adservice}
out=${1:-$top/docs/tour2}
for f in "$exe" "$ads"; do [ -x "$f" ] || { echo "tour-pictures: no executable at $f (build first)" >&2; exit 1; }; done
for tool in Xvfb jq python3; do command -v "$tool" >/dev/null || { echo "tour-pictures: $tool is missing" >&2; exit 1; }; done

work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

if [ -n "${XVFB_DISPLAY:-}" ]; then
  Xvfb ":$XVFB_DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$XVFB_DISPLAY" ] && break; sleep 0.1; done
  echo "$XVFB_DISPLAY" >"$work/display"
else
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
fi
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "tour-pictures: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# The ad service on a free port, its switches as the test serves them.
cp -r "$top/tools/adservice/content" "$work/ads"
sed -i 's/"ShowInGameAds": true/"ShowInGameAds": false/; s/"DoShowAdsOnVehiclePickup": true/"DoShowAdsOnVehiclePickup": false/' \
  "$work/ads/adswitches.json"
"$ads" --folder "$work/ads" --port 0 >"$work/ads.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q 'http://' "$work/ads.log" 2>/dev/null && break; sleep 0.1; done
adurl=$(grep -o 'http://[0-9.:]*' "$work/ads.log" | head -1)
[ -n "$adurl" ] || { echo "tour-pictures: the ad service did not start" >&2; exit 1; }

# The time service: one fixed morning, so the daily reward claims day 1.
python3 - "$work/clock.port" <<'EOF' &
import http.server, sys
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        b = b'{"currentDateTime": "2026-12-27T10:00:00+00:00"}'
        self.send_response(200); self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(b))); self.end_headers(); self.wfile.write(b)
    def log_message(self, *a): pass
s = http.server.HTTPServer(("127.0.0.1", 0), H)
open(sys.argv[1], "w").write(str(s.server_address[1]))
s.serve_forever()
EOF
pids+=($!)
for _ in $(seq 100); do [ -s "$work/clock.port" ] && break; sleep 0.1; done
[ -s "$work/clock.port" ] || { echo "tour-pictures: the time service did not start" >&2; exit 1; }

printf '#!/bin/sh\n' >"$work/opener.sh" && chmod +x "$work/opener.sh"
# The buildings' clock: a fixed morning for the tour, an hour on for the visit (as the test has it).
clock=1798365600
SKYLINE_RENT_CLOCK=$clock SKYLINE_REACHABILITY=lan SKYLINE_WORLD_CLOCK_URL="http://127.0.0.1:$(cat "$work/clock.port")/time" \
  SKYLINE_LINK_OPENER="$work/opener.sh" XDG_STATE_HOME="$work/state" \
  "$exe" --data-dir "$work/data" --scene Start --device-memory 12288 --seed 12 --frames 51000 \
  --window 1920x1080 --ad-service "$adurl" --script "$top/tools/scripts/tour2.json" \
  --report "$work/r.json" --screenshot-every 0.5 "$work/shots" --log-level warning
SKYLINE_RENT_CLOCK=$((clock + 3600)) SKYLINE_REACHABILITY=lan \
  SKYLINE_WORLD_CLOCK_URL="http://127.0.0.1:$(cat "$work/clock.port")/time" \
  SKYLINE_LINK_OPENER="$work/opener.sh" XDG_STATE_HOME="$work/state" \
  "$exe" --data-dir "$work/data" --scene Start --device-memory 12288 --seed 12 --frames 14400 \
  --window 1920x1080 --script "$top/tools/scripts/tour2-rent.json" \
  --report "$work/rent.json" --screenshot-every 0.5 "$work/rent-shots" --log-level warning

# The picture after an event: name, the event, text its detail holds, seconds after it (of the
# tour's run, or with REPORT=rent of the visit an hour later).
pick() {
  local name=$1 what=$2 has=$3 after=$4 frame file run=${REPORT:-r}
  local shots=$work/shots
  [ "$run" = r ] || shots=$work/$run-shots
  frame=$(jq -r --arg w "$what" --arg h "$has" --argjson a "$after" \
    '[.events[] | select(.what == $w and ((.detail | tojson) | contains($h)))][0].frame // empty
     | . + ($a * 60 | floor)' "$work/$run.json")
  if [ -z "$frame" ]; then echo "tour-pictures: $name: the run has no \"$what\" $has"; return; fi
  file=$(jq -r --argjson f "$frame" \
    '[.events[] | select(.what == "screenshot saved" and .frame >= $f)][0].detail.file // empty' "$work/$run.json")
  if [ -z "$file" ]; then echo "tour-pictures: $name: no picture after frame $frame"; return; fi
  mkdir -p "$out"
  cp "$shots/$file" "$out/$name.png"
  echo "tour-pictures: $out/$name.png ($what + ${after}s)"
}
pick consent "consent asked" "" 0.5
pick opening-fight "task counted" '"enemiesKilled":1' 0
pick interstitial "ad shown" interstitial 1
pick rate-us "rate us stars" '"stars":5' 0
pick daily-reward "daily reward claimed" '"day":1' 0
pick mission-call "call accepted" "" 0.5
pick mission-fight "task counted" '"enemiesKilled":2' 0
pick mission-passed "level passed" '"level":"Level1"' 0.5
pick parked-car "car entered" "Parked Car" 6
pick big-map "route found" "" 0.5
pick route "route target reached" "" -5.6
pick horse "horse ridden" '"input":[0,1]' 1
pick helicopter "helicopter flown" '"grounded":false' 3
pick stunt "stunt message" "CHECK POINT!" 1
pick race "car entered" "RaceCar" 8
pick roof-helicopter "helicopter entered" "RoofHelicopter" 4
pick building "building bought" "Corner Flats0" 0
REPORT=rent pick rent "building panels shown" "rent due" 1
REPORT=rent pick pub "pub entered" '"radio":true' 8
