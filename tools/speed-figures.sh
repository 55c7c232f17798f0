#!/usr/bin/env bash
# Every speed figure the README gives, from one fresh run on this machine, as one table (markdown)
# headed by the machine, its load before and after, and the date. Timed rows move with the load of
# a shared machine; rows marked "counted" are callgrind's instruction counts, the same every run.
#
# Usage: tools/speed-figures.sh [build dir, build/release] [--quick]
#   --quick leaves out the slow rows (the tour, the counted enemies and population).
# Needs the release preset built with -DSKYLINE_BENCH=ON; valgrind (Debian package valgrind) for the
# counted rows and Xvfb (xvfb) for the window's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
quick=0
for a in "$@"; do
    case $a in
    --quick) quick=1 ;;
    *) build=$a ;;
    esac
done
bench=$build/bench
exe=$build/src/app/skyline
[ -x "$bench/bench_engine" ] || { echo "no $bench/bench_engine: configure with -DSKYLINE_BENCH=ON and build" >&2; exit 1; }
have_valgrind=0
command -v valgrind >/dev/null && have_valgrind=1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

rows=()
row() { rows+=("| $1 | $2 |"); }
# The median of a google-benchmark row, in its own unit: median NAME FILE
median() { awk -v n="$1_median" '$1 == n { print $2 " " $3; exit }' "$2"; }
# The median of a row that counts items, as the time of one item: per_item NAME FILE
per_item() {
    awk -v n="$1_median" '$1 == n { for (i = 1; i <= NF; ++i) if (index($i, "items_per_second=") == 1) {
        v = substr($i, 18); f = 1
        if (v ~ /k\/s$/) f = 1e3; else if (v ~ /M\/s$/) f = 1e6; else if (v ~ /G\/s$/) f = 1e9
        sub(/[kMG]?\/s$/, "", v); printf "%.1f ns", 1e9 / (v * f); exit } }' "$2"
}
# A user counter of a google-benchmark row: counter NAME KEY FILE
counter() { awk -v n="$1" -v k="$2" 'index($1, n) == 1 { for (i = 1; i <= NF; ++i) if (index($i, k "=") == 1) { printf "%.2f", substr($i, length(k) + 2); exit } }' "$3"; }
# Instructions counted inside the functions matching a pattern: counted PATTERN COMMAND...
counted() {
    local pattern=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" --toggle-collect="$pattern" "$@" >"$tmp/counted.out" 2>"$tmp/counted.log"
    sed -n 's/.*Collected : //p' "$tmp/counted.log"
}
# How often the last counted run called a function (its warm-up runs included), from the calls
# that callgrind's file records to it under its compressed name: calls NAME
calls() {
    awk -v name="$1" '
        /^fn=\(/ {
            id = $1
            sub(/^fn=/, "", id)
            rest = substr($0, length("fn=" id) + 2)
            if (rest != "") names[id] = rest
            next
        }
        /^cfn=/ {
            id = $1
            sub(/^cfn=/, "", id)
            rest = substr($0, length("cfn=" id) + 2)
            if (rest != "") names[id] = rest
            want = (index(names[id], name) == 1)
            next
        }
        /^calls=/ && want { split($1, c, "="); total += c[2]; want = 0 }
        END { print total + 0 }' "$tmp/cg.out"
}
reps=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)

load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# The engine's frame and calls.
"$bench/bench_engine" "${reps[@]}" >"$tmp/engine.txt" 2>/dev/null
row "frame dispatch, per updating component (10,000 components)" "$(per_item BM_FrameDispatch/10000 "$tmp/engine.txt")"
row "a frame of 10,000 components without \`Update\`" "$(median BM_FrameIdleComponents "$tmp/engine.txt")"
row "routine resume" "$(per_item BM_RoutineResume "$tmp/engine.txt")"
row "delayed call by name (schedule and run)" "$(per_item BM_DelayedCall "$tmp/engine.txt")"
row "named message to an object of three components" "$(median BM_NamedMessage "$tmp/engine.txt")"
row "\`Find\` by name, 1,000 / 10,000 objects (a walk of every object)" "$(median BM_FindByName/1000 "$tmp/engine.txt") / $(median BM_FindByName/10000 "$tmp/engine.txt") ($(median BM_FindByWalk/1000 "$tmp/engine.txt") / $(median BM_FindByWalk/10000 "$tmp/engine.txt"))"
row "\`FindWithTag\`, 1,000 / 10,000 objects" "$(median BM_FindWithTag/1000 "$tmp/engine.txt") / $(median BM_FindWithTag/10000 "$tmp/engine.txt")"
row "world position 8 deep: unmoved / composed afresh / right after its root moved" "$(median BM_WorldPositionDepth8 "$tmp/engine.txt") / $(median BM_WorldPositionDepth8Uncached "$tmp/engine.txt") / $(median BM_WorldPositionDepth8AfterRootMove "$tmp/engine.txt")"
row "event raise to 100 listeners (100 plain \`std::function\` calls)" "$(median BM_EventRaise100 "$tmp/engine.txt") ($(median BM_FunctionCalls100 "$tmp/engine.txt"))"
if [ $have_valgrind = 1 ]; then
    n=$(counted 'engine::Runtime::Frame(double)' "$bench/bench_engine" --benchmark_filter=FrameIdle --benchmark_min_time=0.05)
    row "the same idle frame, counted" "$(awk -v n="$n" -v f="$(calls 'engine::Runtime::Frame(double)')" 'BEGIN { printf "%.0f instructions a frame", n / f }')"
fi

"$bench/bench_prefs" "${reps[@]}" >"$tmp/prefs.txt" 2>/dev/null
row "preference store: one write and the end-of-frame commit" "$(median FrameWrites/1 "$tmp/prefs.txt")"

# Scene data: the player from its template beside parsing its file.
"$bench/bench_scene" "${reps[@]}" >"$tmp/scene.txt" 2>/dev/null
build_us=$(median BM_InstantiatePlayer "$tmp/scene.txt")
parse_us=$(median BM_ParsePlayerFile "$tmp/scene.txt")
row "the player built from its template (\`bench_scene\`), beside parsing its file" "$build_us / $parse_us ($(awk -v a="${build_us% *}" -v b="${parse_us% *}" 'BEGIN { printf "%.2f", a / b }')x)"
if [ $have_valgrind = 1 ]; then
    nb=$(counted '*BuildPlayer*' "$bench/bench_scene" --benchmark_filter=Instantiate --benchmark_min_time=0.2)
    row "the same build, counted" "$(awk -v n="$nb" -v c="$(calls 'BuildPlayer()')" 'BEGIN { printf "%.2f M instructions", n / c / 1e6 }')"
fi

# A cold start into the city: the executable from a fresh data folder to the city loaded, five
# frames and out.
printf '{"prefs": {"CurrentLevel": 1, "LevelUnlocked": 2}, "steps": []}\n' >"$tmp/city.json"
cold() {
    rm -rf "$tmp/data"
    mkdir "$tmp/data"
    "$@" "$exe" --headless --frames 5 --data-dir "$tmp/data" --scene GamePlay --script "$tmp/city.json" >/dev/null 2>&1
}
best=
for _ in 1 2 3 4 5; do
    s=$(date +%s.%N)
    cold
    e=$(date +%s.%N)
    best=$(awk -v b="$best" -v t="$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')" 'BEGIN { print (b == "" || t < b) ? t : b }')
done
row "cold start into the city (\`skyline --headless --frames 5\`, a fresh data folder, the level from its files), best of 5" "$(awk -v b="$best" 'BEGIN { printf "%.0f ms wall", b * 1000 }')"
if [ $have_valgrind = 1 ]; then
    rm -rf "$tmp/data"
    mkdir "$tmp/data"
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$exe" --headless --frames 5 --data-dir "$tmp/data" --scene GamePlay \
        --script "$tmp/city.json" >/dev/null 2>"$tmp/cold.log"
    row "the same, counted (the whole process)" "$(sed -n 's/.*Collected : //p' "$tmp/cold.log" | awk '{ printf "%.0f M instructions", $1 / 1e6 }')"
fi

# Physics against raw Bullet, each side's thread CPU time in one run.
"$bench/bench_physics" >"$tmp/physics.txt" 2>/dev/null
row "physics: a frame stepping 500 bodies, against raw Bullet (\`bench_physics\`)" "$(counter Step500 ratio "$tmp/physics.txt")x"
row "physics: 10,000 raycasts, against raw Bullet" "$(counter Raycast10k ratio "$tmp/physics.txt")x"
"$bench/bench_city" >"$tmp/city.txt" 2>/dev/null
c() { counter "$1" ratio "$tmp/city.txt"; }
row "city (\`bench_city\`): 400 statics, 15 / 40 walkers by velocity, 15 / 25 cars, against raw Bullet" "$(c CityByVelocity/statics:400/walkers:15/cars:15/rays:0)x / $(c CityByVelocity/statics:400/walkers:40/cars:25/rays:0)x"
row "city with 100 / 200 rays a step (15 / 40 walkers)" "$(c CityByVelocity/statics:400/walkers:15/cars:15/rays:100)x / $(c CityByVelocity/statics:400/walkers:40/cars:25/rays:200)x"
row "city with walkers by \`CharacterController\`, against the raw city walking them by velocity" "$(c CityByController/statics:400/walkers:15/cars:15/rays:0)x / $(c CityByController/statics:400/walkers:40/cars:25/rays:0)x"
row "the same with 100 / 200 rays a step" "$(c CityByController/statics:400/walkers:15/cars:15/rays:100)x / $(c CityByController/statics:400/walkers:40/cars:25/rays:200)x"

"$bench/bench_route" >"$tmp/route.txt" 2>/dev/null
row "big map route search (\`bench_route\`): corner to corner / random pairs" "$(awk '$1 ~ /^AcrossTheCity/ { print $4 " " $5 }' "$tmp/route.txt") / $(awk '$1 ~ /^RandomPairs/ { print $4 " " $5 }' "$tmp/route.txt") CPU"

# The window under Xvfb's software GL: the empty opening level and the city with its population.
if command -v Xvfb >/dev/null; then
    for level in empty city; do
        "$bench/bench_window" 600 "$level" >"$tmp/window.txt" 2>/dev/null || continue
        fps=$(awk '/frames per second/ { print $1; exit }' "$tmp/window.txt")
        draws=$(awk '/draws a frame/ { print $1 " draws a frame for " substr($5, 2) " renderers (" $8 " merged)"; exit }' "$tmp/window.txt")
        share=$(awk '/game logic/ { print "logic " $3 " %, drawing " $6 " %"; exit }' "$tmp/window.txt")
        cpu=$(awk '/processor time/ { print $1; exit }' "$tmp/window.txt")
        what=$([ $level = city ] && echo "the city with its population" || echo "the opening level of a fresh store")
        row "window (\`bench_window\`): GamePlay at 1280x720 on Xvfb's software GL, $what, 600 frames" "$fps fps, $draws; $share; $cpu ms of processor time a frame"
    done
    # The same city with software GL and the game held to four cores, as a four-core device has them.
    if command -v taskset >/dev/null && [ "$(nproc)" -ge 4 ] &&
        LP_NUM_THREADS=4 taskset -c 0-3 "$bench/bench_window" 600 city >"$tmp/window.txt" 2>/dev/null; then
        fps=$(awk '/frames per second/ { print $1; exit }' "$tmp/window.txt")
        cpu=$(awk '/processor time/ { print $1; exit }' "$tmp/window.txt")
        row "the same city held to 4 cores (\`LP_NUM_THREADS=4 taskset -c 0-3\`)" "$fps fps; $cpu ms of processor time a frame"
    fi
fi

if [ $quick = 0 ]; then
    "$bench/bench_tour" >"$tmp/tour.txt" 2>&1 || true
    tour="the tour"
    while IFS= read -r line; do
        case $line in
        "the second tour"*) tour="the second tour and its visit an hour later" ;;
        *"frames per second"*) row "the tour in the window (\`bench_tour\`): 1280x720 on Xvfb's software GL, its city stages (on foot, flying, climbing, the gunfight), ten seconds each, the game's frame and its drawing" "$(echo "$line" | sed 's/^ *//')" ;;
        *"game s per wall s"*) row "$tour headless (\`bench_tour\`, best of 3): $(echo "$line" | sed 's/ *[0-9.]* game s in.*//; s/^ *//')" "$(echo "$line" | sed 's/^.*wall s: *//')" ;;
        esac
    done <"$tmp/tour.txt"
    if [ $have_valgrind = 1 ]; then
        bench/enemies-instructions.sh "$build" >"$tmp/enemies.txt" 2>&1 || true
        bench/population-instructions.sh "$build" >"$tmp/population.txt" 2>&1 || true
    fi
fi

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -1)
echo "Speed figures, $(date -u '+%Y-%m-%d %H:%M UTC'), $(git rev-parse --short HEAD 2>/dev/null || echo '?')"
echo "Machine: $(nproc) CPUs, ${cpu:-unknown CPU}; load average $load_before before, $load_after after"
echo
echo "| what | cost |"
echo "|---|---|"
printf '%s\n' "${rows[@]}"
for f in enemies population; do
    if [ -s "$tmp/$f.txt" ]; then
        echo
        echo "counted $f (bench/$f-instructions.sh):"
        sed 's/^/    /' "$tmp/$f.txt"
    fi
done
