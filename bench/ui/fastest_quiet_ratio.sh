#!/usr/bin/env bash
# The run window at the fastest pace against zuro-run on the same quiet loop («ПРИ 1»,
# «ВВХ 1»: every tick one step), in one run: they take turns ROUNDS times, so that a change
# in the machine's load touches both alike, and it prints each turn's steps a second and
# the median of the ratios window / zuro-run.
#
#   bench/ui/fastest_quiet_ratio.sh [BUILD_DIR [ROUNDS]]      (default: build, 5)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
rounds=${2:-5}
steps=1000000000
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# «ПРИ 1», «ВВХ 1» in Windows-1251.
printf '\xcf\xd0\xc8 1\r\n\xc2\xc2\xd5 1\r\n' >"$work/quiet.ZUR"

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%5s %14s %14s %8s\n' turn window zuro-run ratio
for ((round = 1; round <= rounds; ++round)); do
    window=$("$build/fastest_pace_bench" 1000 quiet 2>/dev/null | awk '{ print $2 }')
    began=$(date +%s%N)
    # The step limit ends the run with exit status 4.
    "$build/zuro-run" --max-steps "$steps" "$work/quiet.ZUR" 2>/dev/null || (($? == 4))
    ended=$(date +%s%N)
    terminal=$(awk -v s="$steps" -v n=$((ended - began)) 'BEGIN { printf "%.0f", s / (n / 1e9) }')
    ratio=$(awk -v w="$window" -v t="$terminal" 'BEGIN { printf "%.3f", w / t }')
    echo "$ratio" >>"$work/ratios"
    printf '%5d %14.0f %14.0f %8s\n' "$round" "$window" "$terminal" "$ratio"
done
echo "median ratio, window / zuro-run: $(median <"$work/ratios")"
