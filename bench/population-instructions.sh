#!/usr/bin/env bash
# The population benchmark's frames counted in instructions under callgrind, ours and raw
# Bullet's for each device tier: the same count on every run, whatever else a shared machine
# is doing (the timed benchmark's figures move with it). Prints the table and the checks of
# bench_population: the slopes of the two halves within 20 %, the top tier within 2x raw.
# Usage: bench/population-instructions.sh [build dir, build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release}/bench/bench_population
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Twelve independent counts, side by side.
for side in ours raw; do for tier in 0 1 2 3 4 5; do echo "--count $tier $side"; done; done |
    bench/count-instructions.sh "$bin" '*CountedFrames*' "$out"

for tier in 0 1 2 3 4 5; do
    for side in ours raw; do
        n=$(sed -n 's/.*Collected : //p' "$out/--count.$tier.$side.log")
        read -r _ name _ objects _ frames <"$out/--count.$tier.$side.out"
        echo "$tier $side $name $objects $frames $n"
    done
done | awk '
    { name[$1] = $3; objects[$1] = $4; per[$1, $2] = $6 / $5 }
    END {
        printf "instructions a frame (callgrind)\ntier    objects       ours        raw  ratio  ours/object\n"
        for (t = 0; t < 6; ++t)
            printf "%-6s  %7d  %9.0f  %9.0f  %5.2f  %11.0f\n", name[t], objects[t], per[t, "ours"], per[t, "raw"],
                per[t, "ours"] / per[t, "raw"], per[t, "ours"] / objects[t]
        low = (per[2, "ours"] - per[0, "ours"]) / (objects[2] - objects[0])
        high = (per[5, "ours"] - per[2, "ours"]) / (objects[5] - objects[2])
        spread = (high > low ? high - low : low - high) / (high > low ? high : low)
        printf "slope 2GB..4GB %.0f, 4GB..12GB %.0f instructions/object: %s (differ by %.0f %%)\n", low, high,
            spread <= 0.2 ? "linear within 20 %" : "NOT within 20 %", spread * 100
        for (t = 0; t < 6; ++t) { x = objects[t]; y = per[t, "ours"]; sx += x; sy += y; sxx += x * x; sxy += x * y; syy += y * y }
        fit = (6 * sxy - sx * sy) / (6 * sxx - sx * sx)
        r = (6 * sxy - sx * sy) / sqrt((6 * sxx - sx * sx) * (6 * syy - sy * sy))
        printf "least-squares line over the six tiers: %.0f instructions/object plus %.0f, r^2 %.3f\n", fit, (sy - fit * sx) / 6, r * r
        top = per[5, "ours"] / per[5, "raw"]
        printf "top tier: %.2fx raw Bullet: %s\n", top, top <= 2 ? "within 2x" : "NOT within 2x"
    }'
