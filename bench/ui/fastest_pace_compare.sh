#!/usr/bin/env bash
# The run window at the fastest pace, one build against another in one run: the two
# fastest_pace_bench programs take turns ROUNDS times, so that a change in the machine's
# load touches both alike; for each case it prints the ratio B over A of their median steps
# a second, and the median of the ratios of each turn of B to the turn of A before it.
# With --callgrind, each also runs once under callgrind, for its instructions per step in
# each case (repeatable, but weighted towards the work between bursts of ticks: see
# fastest_pace_bench.cpp).
#
#   bench/ui/fastest_pace_compare.sh [--callgrind] BENCH_A BENCH_B [ROUNDS [MILLISECONDS]]
#
# To set an older tree against this one:
#   git worktree add /tmp/old COMMIT
#   cp bench/ui/fastest_pace_bench.cpp bench/ui/CMakeLists.txt /tmp/old/bench/ui/
#   cmake -S /tmp/old -B /tmp/old/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
#   cmake --build /tmp/old/build --target fastest_pace_bench
#   bench/ui/fastest_pace_compare.sh /tmp/old/build/fastest_pace_bench build/fastest_pace_bench
set -euo pipefail

callgrind=false
if [[ ${1:-} == --callgrind ]]; then
    callgrind=true
    shift
fi
if (($# < 2)); then
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
bench_a=$1
bench_b=$2
rounds=${3:-7}
milliseconds=${4:-1000}
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for ((round = 1; round <= rounds; ++round)); do
    "$bench_a" "$milliseconds" 2>/dev/null | sed "s/^/a $round /" >>"$work/rates"
    "$bench_b" "$milliseconds" 2>/dev/null | sed "s/^/b $round /" >>"$work/rates"
done
echo "steps a second, $rounds turns each of $milliseconds ms a case (A: $bench_a, B: $bench_b)"
printf '%-18s %10s %10s %9s %9s %9s\n' case "A median" "B median" "B / A" "turns:" "B / A"
printf '%-18s %10s %10s %9s %9s %9s\n' "" "" "" "medians" "median" "low-high"
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for name in $(awk '$1 == "a" && $2 == 1 { print $3 }' "$work/rates"); do
    a=$(awk -v c="$name" '$1 == "a" && $3 == c { print $4 }' "$work/rates" | median)
    b=$(awk -v c="$name" '$1 == "b" && $3 == c { print $4 }' "$work/rates" | median)
    # Each turn of B against the turn of A just before it.
    awk -v c="$name" '$3 == c { rate[$1, $2] = $4 } END { for (r = 1; (("a", r) in rate); ++r)
        if (("b", r) in rate) print rate["b", r] / rate["a", r] }' "$work/rates" >"$work/ratios"
    paired=$(median <"$work/ratios")
    low=$(sort -g "$work/ratios" | head -n 1)
    high=$(sort -g "$work/ratios" | tail -n 1)
    awk -v c="$name" -v a="$a" -v b="$b" -v p="$paired" -v l="$low" -v h="$high" 'BEGIN {
        printf "%-18s %10.0f %10.0f %9.3f %9.3f %4.2f-%4.2f\n", c, a, b, b / a, p, l, h }'
done

$callgrind || exit 0
if ! command -v valgrind >/dev/null; then
    echo "fastest_pace_compare.sh: valgrind is not installed (apt-get install valgrind)" >&2
    exit 2
fi
# Each measured stretch is a dump of its own, named after its case; its steps are on the
# bench's error output.
instructions_per_step() { # LABEL BENCH
    valgrind --tool=callgrind --callgrind-out-file="$work/$1.%p" "$2" 500 \
        >/dev/null 2>"$work/$1.steps"
    for dump in "$work/$1".*.[0-9]*; do
        local name total steps
        name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
        total=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$dump")
        steps=$(sed -n "s/^$name: \([0-9]*\) steps$/\1/p" "$work/$1.steps")
        echo "$1 $name $total $steps"
    done
}
{
    instructions_per_step a "$bench_a"
    instructions_per_step b "$bench_b"
} >"$work/instructions"
echo
echo "instructions per step under callgrind, 500 ms a case"
awk '
    { per[$1, $2] = $3 / $4; if (!seen[$2]++) order[++cases] = $2 }
    END {
        printf "%-18s %12s %12s %9s\n", "case", "A", "B", "B / A"
        for (i = 1; i <= cases; ++i) {
            c = order[i]
            printf "%-18s %12.0f %12.0f %9.3f\n", c, per["a", c], per["b", c], per["b", c] / per["a", c]
        }
    }' "$work/instructions"
