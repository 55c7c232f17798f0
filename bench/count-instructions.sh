#!/usr/bin/env bash
# Runs cases of a benchmark under callgrind side by side, counting instructions only inside the
# functions that match a pattern. Each line of standard input is one case's arguments; case
# "A B" leaves the benchmark's output in DIR/A.B.out and callgrind's (with "Collected : N") in
# DIR/A.B.log. Used by the *-instructions.sh scripts beside it.
# Usage: bench/count-instructions.sh BENCHMARK PATTERN DIR < cases
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 BENCHMARK PATTERN DIR < cases" >&2; exit 1; }
[ -x "$1" ] || { echo "no $1: build the release preset first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is needed (Debian package valgrind)" >&2; exit 1; }
export bin=$1 pattern=$2 out=$3
count() {
    local name
    name=$(printf '%s.' "$@")
    name=${name%.}
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect="$pattern" "$bin" "$@" \
        >"$out/$name.out" 2>"$out/$name.log" || { echo "$bin $* failed:" >&2; tail -5 "$out/$name.log" >&2; return 255; }
}
export -f count
xargs -P "$(nproc)" -L 1 bash -c 'count "$@"' count
