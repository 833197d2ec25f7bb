#!/usr/bin/env bash
# The project configures with the tests and the benchmarks off while neither GoogleTest nor
# Google Benchmark can be found, as a packager's build without them does.
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zuro-minimal.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! cmake -S "$source_dir" -B "$work" -DBUILD_TESTING=OFF -DZURO_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    >"$work/log" 2>&1; then
    cat "$work/log"
    echo "check-minimal-configure: the build without tests and benchmarks needs them" >&2
    exit 1
fi
for target in interpreter_tests step_bench; do
    if grep -q "$target" "$work/build.ninja" "$work/Makefile" 2>/dev/null; then
        echo "check-minimal-configure: $target is still built" >&2
        exit 1
    fi
done
