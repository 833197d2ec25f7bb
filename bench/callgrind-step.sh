#!/usr/bin/env bash
# Instructions per step, counted by callgrind: the bare step driver, run for two numbers of
# ticks, and zuro-run itself on a counted loop of two sizes; the difference in instructions
# divided by the difference in steps leaves start-up and exit out of the figure. The tick
# around the step (the counter's advance and the end check) is counted with it, and for
# zuro-run its own loop as well.
#
#   bench/callgrind-step.sh [BUILD_DIR]     (default: build-interp-callgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-interp-callgrind}

if ! command -v valgrind >/dev/null; then
    echo "callgrind-step.sh: valgrind is not installed (apt-get install valgrind)" >&2
    exit 2
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZURO_UI=OFF >/dev/null
cmake --build "$build" --target step_driver zuro-run >/dev/null

instructions() { # TICKS PROGRAM MODE
    local out
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file="$out" "$build/step_driver" "$1" "$2" "$3" \
        >/dev/null 2>&1
    # The summary line holds the total of the event counted, instructions read (Ir).
    sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out"
    rm -f "$out"
}

low=100000
high=1100000
for mode in batch tick; do
    for program in loop counted straight; do
        low_ir=$(instructions $low $program $mode)
        high_ir=$(instructions $high $program $mode)
        awk -v a="$low_ir" -v b="$high_ir" -v n=$((high - low)) -v p="$program" -v m="$mode" \
            'BEGIN { printf "%-9s %-5s %6.1f instructions per step\n", p, m, (b - a) / n }'
    done
done
echo "target: at most 50 on the counted loop in batches, at most 30 on straight code"

# The counted loop «ПРИ 1», «ЕСЛ N», «ВВХ 4» behind two comment lines, with «ВЫВ» at the
# end: two steps a pass, so N = 110000 performs 200000 steps more than N = 10000.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runner_instructions() { # N
    printf '*\n*\nПРИ 1\nЕСЛ %d\nВВХ 4\nВЫВ' "$1" | iconv -f utf-8 -t cp1251 >"$work/loop.ZUR"
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$build/zuro-run" --final \
        "$work/loop.ZUR" >/dev/null 2>&1
    sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$work/out"
}
low_ir=$(runner_instructions 10000)
high_ir=$(runner_instructions 110000)
awk -v a="$low_ir" -v b="$high_ir" \
    'BEGIN { printf "zuro-run  %6.1f instructions per step (counted loop, --final)\n", (b - a) / 200000 }'
echo "target: at most 50 through zuro-run"
