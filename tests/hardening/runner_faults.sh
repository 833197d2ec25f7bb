#!/usr/bin/env bash
# zuro-run when its surroundings fail: standard input closed or empty at an input request,
# standard output closed early, full or missing, arguments it cannot use, and program files
# that are huge, garbage or longer than the store. Each case checks the exit status and the
# exact text on both streams.
#
#   runner_faults.sh ZURO_RUN CASE
#
# Standard output closed early: zuro-run writes its buffer out once it is full, so the first
# such write after the reader has gone raises SIGPIPE, and the default action ends the process
# at once, silently; a shell reports the status 141 (128 + SIGPIPE). When whoever started it
# ignores SIGPIPE, the write fails instead, and zuro-run says so and exits with 2, as for
# any output it cannot write.
set -u
runner=$1
case_name=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/zuro-runner-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0

fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# expect WHAT GOT EXPECTED
expect() {
    if [ "$2" != "$3" ]; then
        fail "$1"
        printf '  got:      %q\n  expected: %q\n' "$2" "$3" >&2
    fi
}

# program FILE LINE... — a program file in Windows-1251 with CR LF, as the editor saves it.
program() {
    local file=$1
    shift
    local first=1 line
    for line in "$@"; do
        [ $first -eq 1 ] || printf '\r\n'
        printf '%s' "$line"
        first=0
    done | iconv -f UTF-8 -t CP1251 >"$file"
}

program ask.ZUR "ПСТ до" "ВВД Число?" "ПСТ после"
program endless.ZUR "ПСТ строка" "ВВХ 1"

case $case_name in
stdin-closed | stdin-empty)
    if [ "$case_name" = stdin-closed ]; then
        "$runner" ask.ZUR >out 2>err <&-
    else
        "$runner" ask.ZUR >out 2>err </dev/null
    fi
    expect "status" "$?" 3
    expect "output" "$(cat out)" "до"
    expect "errors" "$(cat err)" "Число?"
    ;;

stdout-closed-early)
    start=$SECONDS
    timeout 20 "$runner" endless.ZUR 2>err | head -n 1 >out
    status=${PIPESTATUS[0]}
    expect "status" "$status" 141
    expect "output" "$(cat out)" "строка"
    expect "errors" "$(cat err)" ""
    [ $((SECONDS - start)) -lt 10 ] || fail "took $((SECONDS - start)) s to notice"
    ;;

stdout-closed-early-sigpipe-ignored)
    (
        trap '' PIPE
        timeout 20 "$runner" endless.ZUR 2>err | head -n 1 >out
        exit "${PIPESTATUS[0]}"
    )
    expect "status" "$?" 2
    expect "output" "$(cat out)" "строка"
    expect "errors" "$(cat err)" "zuro-run: cannot write standard output: Broken pipe"
    ;;

stdout-full)
    for mode in "" --final; do
        "$runner" $mode endless.ZUR --max-steps 10 >/dev/full 2>err
        expect "status $mode" "$?" 2
        expect "errors $mode" "$(cat err)" \
            "zuro-run: cannot write standard output: No space left on device"
    done
    ;;

stdout-closed)
    "$runner" endless.ZUR >&- 2>err
    expect "status" "$?" 2
    expect "errors" "$(cat err)" "zuro-run: cannot write standard output: Bad file descriptor"
    ;;

bad-arguments)
    # Nothing runs, nothing is read or written: the folder and the program stay as they were.
    before=$(ls -l --time-style=full-iso)
    usage="Usage: zuro-run [--seed N] [--max-steps N] [--final] [--trace] FILE...
       zuro-run --check TASK [--report FORMAT] [--jobs N] [--feedback DIR]
                SUBMISSION...
       zuro-run --lint FILE..."
    while IFS='|' read -r arguments message; do
        # shellcheck disable=SC2086
        "$runner" $arguments >out 2>err </dev/null
        expect "status of '$arguments'" "$?" 2
        expect "output of '$arguments'" "$(cat out)" ""
        expect "errors of '$arguments'" "$(cat err)" "zuro-run: $message"$'\n'"$usage"
        rm -f out err
    done <<'EOF'
ask.ZUR --bogus|unknown option '--bogus'
-x ask.ZUR|unknown option '-x'
--seed|--seed needs a number
--seed 0x10 ask.ZUR|--seed takes a number from 0 to 4294967295, not '0x10'
--max-steps 1e3 ask.ZUR|--max-steps takes a whole number, not '1e3'
--final --trace|no program file given
EOF
    expect "folder" "$(ls -l --time-style=full-iso)" "$before"
    ;;

unreadable-file-stops-the-rest)
    program first.ZUR "ПСТ первый"
    program third.ZUR "ПСТ третий"
    "$runner" first.ZUR missing.ZUR third.ZUR >out 2>err
    expect "status" "$?" 2
    expect "output" "$(cat out)" "первый"
    expect "errors" "$(cat err)" \
        "zuro-run: Cannot open file \"$work/missing.ZUR\". No such file or directory."
    ;;

huge-file)
    program huge.ZUR "ПСТ начало"
    truncate -s 100M huge.ZUR
    start=$SECONDS
    "$runner" huge.ZUR >out 2>err
    expect "status" "$?" 2
    expect "output" "$(cat out)" ""
    expect "errors" "$(cat err)" "zuro-run: Text exceeds memo capacity."
    [ $((SECONDS - start)) -lt 5 ] || fail "took $((SECONDS - start)) s to refuse"
    ;;

garbage-file)
    # 64 KiB of fixed pseudo-random bytes, breaks among them; no NUL, which would end the
    # text after a few hundred bytes.
    LC_ALL=C awk 'BEGIN { srand(1251); for (i = 0; i < 65536; i++) printf "%c", 1 + int(rand() * 255) }' \
        >garbage.ZUR
    timeout 60 "$runner" --max-steps 100000 --seed 7 garbage.ZUR >out 2>err </dev/null
    status=$?
    case $status in
    0 | 1 | 3 | 4) ;;
    *) fail "status $status" ;;
    esac
    if grep -v -E '^garbage\.ZUR:-?[0-9]+: ' err | grep -q -E 'Sanitizer|runtime error|terminate'; then
        fail "a crash report"
        cat err >&2
    fi
    ;;

nul-ends-the-program)
    # The text ends at the first NUL byte; what follows it is not part of the program.
    {
        printf 'ПСТ до\r\nВЫВ' | iconv -f UTF-8 -t CP1251
        printf '\0\r\n'
        printf 'ПСТ после\r\n' | iconv -f UTF-8 -t CP1251
    } >nul.ZUR
    "$runner" nul.ZUR >out 2>err
    expect "status" "$?" 0
    expect "output" "$(cat out)" "до"$'\n'"0"
    expect "errors" "$(cat err)" ""
    ;;

program-longer-than-the-store)
    # Line 1 jumps to line 32000, the store's last; the lines after it are never loaded.
    {
        printf 'ВНЗ 31999'
        for ((n = 2; n <= 40000; n++)); do printf '\r\nПСТ %d' "$n"; done
    } | iconv -f UTF-8 -t CP1251 >long.ZUR
    "$runner" --final long.ZUR >out 2>err
    expect "status" "$?" 0
    expect "output" "$(cat out)" "32000"$'\n'"ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ"
    expect "errors" "$(cat err)" ""
    ;;

long-answers)
    program twice.ZUR "ВВД A" "ВЫВ" "ВВД B" "ВЫВ"
    zeros=$(head -c 1048576 /dev/zero | tr '\0' 0)
    nines=$(head -c 1048576 /dev/zero | tr '\0' 9)
    printf '%s42\n%s\n' "$zeros" "$nines" | "$runner" twice.ZUR >out 2>err
    expect "status" "$?" 1
    expect "output" "$(cat out)" "42"$'\n'"42"
    expect "errors" "$(cat err)" "A"$'\n'"B"$'\n'"twice.ZUR:3: '$nines' is not a valid integer value."
    ;;

*)
    fail "no case $case_name"
    ;;
esac
exit $failed
