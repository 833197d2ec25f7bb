# Sourced by the release checks: fail says what is wrong on standard error and counts it in
# failures, so that a check goes on and reports every fault of a run.
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
