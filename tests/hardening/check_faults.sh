#!/usr/bin/env bash
# zuro-run --check when the system refuses it threads: the workers that did start check
# the whole class, and the report is complete.
#
#   check_faults.sh ZURO_RUN CASE
#
# The address space is capped below what fifteen thread stacks take, so that most workers
# cannot start. Sanitizer builds reserve far more address space than the cap at start, and
# skip the case.
set -u
runner=$1
case_name=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/zuro-check-faults-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0

fail() {
    echo "FAIL: $*" >&2
    failed=1
}

expect() {
    if [ "$2" != "$3" ]; then
        fail "$1"
        printf '  got:      %q\n  expected: %q\n' "$2" "$3" >&2
    fi
}

if ldd "$runner" | grep -q libasan; then
    echo "skipped: a sanitizer build cannot run in a small address space"
    exit 77
fi

printf 'steps = 1000\n[[case]]\ninput = ["21"]\noutput = ["42"]\n' >task.toml
printf 'ВВД Число?\r\nУМН 2\r\nВЫВ' | iconv -f UTF-8 -t CP1251 >good.ZUR
for i in $(seq 1 40); do cp good.ZUR "p$i.ZUR"; done

case $case_name in
threads-refused)
    prlimit --as=200000000 "$runner" --check task.toml --report csv --jobs 15 p*.ZUR >out 2>err
    expect "status" "$?" 0
    expect "rows" "$(grep -c ',1,1,1,1,pass' out)" 40
    expect "errors" "$(cat err)" ""
    ;;

*)
    fail "no case $case_name"
    ;;
esac
exit $failed
