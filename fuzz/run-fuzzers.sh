#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own tree and runs all of them at once,
# each for SECONDS, on a copy of its seed corpus. Fails when any target finds a crash, a
# sanitizer report, a hang or a leak.
#
#   fuzz/run-fuzzers.sh SECONDS [BUILD_DIR]
#
# BUILD_DIR defaults to build-fuzz. ZURO_FUZZ_WORKERS (default 1) runs that many processes
# per target, sharing one corpus. New inputs go to a temporary folder, never into
# fuzz/corpus/, which is only read; ZURO_FUZZ_KEEP=1 keeps that folder after a clean run.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
    echo "usage: fuzz/run-fuzzers.sh SECONDS [BUILD_DIR]" >&2
    exit 2
fi
seconds=$1
build=${2:-build-fuzz}
workers=${ZURO_FUZZ_WORKERS:-1}
targets=(fuzz_integer_text fuzz_learner_session fuzz_program fuzz_program_file fuzz_run_history
    fuzz_task_file fuzz_class_requests)

if ! command -v clang++ >/dev/null; then
    echo "run-fuzzers: clang++ is not installed" >&2
    exit 2
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZURO_FUZZ=ON -DZURO_UI=OFF -DZURO_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/zuro-fuzz.XXXXXX")
pids=()
stop_all() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap 'stop_all; exit 130' INT TERM

# A program needs a few hundred bytes to describe; a task file reaches deep nesting only
# past 64 KB; the other targets take libFuzzer's own growing limit.
declare -A extra=([fuzz_program]="-max_len=2048 -len_control=0"
    [fuzz_learner_session]="-max_len=1024 -len_control=0"
    [fuzz_run_history]="-max_len=1024 -len_control=0"
    [fuzz_task_file]="-max_len=102400"
    [fuzz_class_requests]="-max_len=4096")

for target in "${targets[@]}"; do
    mkdir -p "$work/$target/corpus"
    for ((worker = 1; worker <= workers; worker++)); do
        # Leaks are looked for while fuzzing, not only at exit; one input may take 10 s.
        # shellcheck disable=SC2086
        "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
            -rss_limit_mb=2048 -artifact_prefix="$work/$target/" ${extra[$target]:-} \
            "$work/$target/corpus" "fuzz/corpus/$target" \
            >"$work/$target/log.$worker" 2>&1 &
        pids+=("$!")
    done
done

failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
trap - INT TERM

for target in "${targets[@]}"; do
    runs=0
    for log in "$work/$target"/log.*; do
        count=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
        runs=$((runs + ${count:-0}))
    done
    crashes=$(find "$work/$target" -maxdepth 1 -type f \
        \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    printf '%-20s %10d executions  %3d new inputs  %d faults\n' "$target" "$runs" \
        "$(find "$work/$target/corpus" -type f | wc -l)" "$crashes"
    if [ "$crashes" -gt 0 ]; then
        failed=1
        for artifact in "$work/$target"/crash-* "$work/$target"/leak-* \
            "$work/$target"/timeout-* "$work/$target"/oom-*; do
            [ -e "$artifact" ] && echo "  replay: $build/fuzz/$target $artifact"
        done
    fi
done

if [ "$failed" -ne 0 ]; then
    for log in "$work"/*/log.*; do
        if grep -qE '^==[0-9]+==|^SUMMARY|deadly signal|runtime error' "$log"; then
            echo "---- $log"
            grep -vE '^#[0-9]+|^INFO:' "$log" | tail -n 40
        fi
    done
    echo "run-fuzzers: a target failed; inputs and logs are in $work" >&2
    exit 1
fi
if [ "${ZURO_FUZZ_KEEP:-0}" = 1 ]; then
    echo "run-fuzzers: inputs and logs are in $work"
else
    rm -rf "$work"
fi
