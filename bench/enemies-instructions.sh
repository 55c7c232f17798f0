#!/usr/bin/env bash
# The enemy benchmark's fights counted in instructions under callgrind: 10, 20 and 40 enemies,
# each count playing the same seven seeded fights as bench_enemies. The count of a fight is the
# same on every run, whatever else a shared machine is doing (the timed figures move with it).
# Prints each count's median and the growth from 10 to 40 (linear: at most 4.4 times).
# Usage: bench/enemies-instructions.sh [build dir, build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release}/bench/bench_enemies
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for n in 10 20 40; do for seed in 1 2 3 4 5 6 7; do echo "--count $n $seed"; done; done |
    bench/count-instructions.sh "$bin" '*EnemyLogic*' "$out"

for n in 10 20 40; do
    for seed in 1 2 3 4 5 6 7; do
        read -r _ _ _ _ _ frames _ walking <"$out/--count.$n.$seed.out"
        echo "$n $seed $frames $walking $(sed -n 's/.*Collected : //p' "$out/--count.$n.$seed.log")"
    done
done | awk '
    { per = $5 / $3; row[$1] = row[$1] sprintf(" %8.0f", per); v[$1, ++k[$1]] = per; walk[$1] += $4 / 7 }
    END {
        printf "enemy logic, instructions a frame (callgrind), seeds 1-7\n"
        for (i = 0; i < 3; ++i) {
            n = i == 0 ? 10 : i == 1 ? 20 : 40
            # The median of seven: sort them.
            for (a = 1; a <= 7; ++a) s[a] = v[n, a]
            for (a = 1; a <= 7; ++a) for (b = a + 1; b <= 7; ++b) if (s[b] < s[a]) { t = s[a]; s[a] = s[b]; s[b] = t }
            med[n] = s[4]
            printf "%2d enemies:%s  median %8.0f, %6.0f an enemy, walking %.2f\n", n, row[n], s[4], s[4] / n, walk[n]
        }
        g = med[40] / med[10]
        printf "growth 10 -> 40 enemies: %.2fx the instructions a frame (linear: 4.0x, at most 4.4x): %s\n", g,
            g <= 4.4 ? "within" : "NOT within"
    }'
