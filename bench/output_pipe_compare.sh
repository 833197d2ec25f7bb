#!/usr/bin/env bash
# zuro-run printing 10^7 lines into a pipe, one build against another in one run: the two
# take turns ROUNDS times, so that a change in the machine's load touches both alike. It
# prints each one's median time, the ratio B over A of the medians, where strace is
# installed, how many writes each makes and whether their output is the same, and where
# valgrind is, the instructions each spends on a printed line (the loop's four steps
# included).
#
#   bench/output_pipe_compare.sh ZURO_RUN_A ZURO_RUN_B [ROUNDS]
#
# To set an older tree against this one:
#   git worktree add /tmp/old COMMIT
#   cmake -S /tmp/old -B /tmp/old/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
#   cmake --build /tmp/old/build --target zuro-run
#   bench/output_pipe_compare.sh /tmp/old/build/zuro-run build/zuro-run
set -euo pipefail
if (($# < 2)); then
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
run_a=$1
run_b=$2
rounds=${3:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# «ВЫВ» once a pass of a counted loop: 10^7 lines, 4 steps each.
printf '*\nВЫВ\nПРИ 1\nЕСЛ %d\nВВХ 5' 9999999 | iconv -f utf-8 -t cp1251 >"$work/print.ZUR"

seconds() { # ZURO_RUN
    local start end
    start=$(date +%s.%N)
    "$1" "$work/print.ZUR" | cat >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/a"
: >"$work/b"
for ((round = 0; round < rounds; ++round)); do
    seconds "$run_a" >>"$work/a"
    seconds "$run_b" >>"$work/b"
done
median_a=$(median <"$work/a")
median_b=$(median <"$work/b")
printf 'A %.3f s  B %.3f s  B/A %.2f (median of %d turns each)\n' "$median_a" "$median_b" \
    "$(echo "$median_b / $median_a" | bc -l)" "$rounds"

if command -v strace >/dev/null; then
    for side in A B; do
        binary=$run_a
        [ "$side" = B ] && binary=$run_b
        writes=$(strace -f -c -e trace=write -o "$work/strace" "$binary" "$work/print.ZUR" \
            | md5sum | tee "$work/sum.$side" >/dev/null
            awk '$NF == "write" { print $4 }' "$work/strace")
        echo "$side: $writes writes"
    done
    cmp -s "$work/sum.A" "$work/sum.B" && echo "same output" || echo "OUTPUT DIFFERS"
fi

if command -v valgrind >/dev/null; then
    # The same loop printing 10^5 and 2 * 10^5 lines: the difference leaves start-up out.
    instructions() { # ZURO_RUN LINES
        printf '*\nВЫВ\nПРИ 1\nЕСЛ %d\nВВХ 5' "$(($2 - 1))" | iconv -f utf-8 -t cp1251 \
            >"$work/count.ZUR"
        valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" "$1" "$work/count.ZUR" \
            >/dev/null 2>&1
        sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$work/callgrind"
    }
    for side in A B; do
        binary=$run_a
        [ "$side" = B ] && binary=$run_b
        low=$(instructions "$binary" 100000)
        high=$(instructions "$binary" 200000)
        awk -v s="$side" -v a="$low" -v b="$high" \
            'BEGIN { printf "%s: %.0f instructions a printed line\n", s, (b - a) / 100000 }'
    done
fi
