#!/usr/bin/env bash
# Instructions per step of the machine, counted by callgrind: builds the bare step driver,
# runs it for two numbers of ticks and divides the difference in instructions by the
# difference in ticks, so start-up and exit cost nothing in the figure. The tick around
# the step (the counter's advance and the end check) is counted with it.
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
cmake --build "$build" --target step_driver >/dev/null

instructions() { # TICKS PROGRAM
    local out
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file="$out" "$build/step_driver" "$1" "$2" \
        >/dev/null 2>&1
    # The summary line holds the total of the event counted, instructions read (Ir).
    sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out"
    rm -f "$out"
}

low=100000
high=1100000
for program in loop counted straight; do
    low_ir=$(instructions $low $program)
    high_ir=$(instructions $high $program)
    awk -v a="$low_ir" -v b="$high_ir" -v n=$((high - low)) -v p="$program" \
        'BEGIN { printf "%-9s %6.1f instructions per step\n", p, (b - a) / n }'
done
echo "target: at most 250 on the loop"
