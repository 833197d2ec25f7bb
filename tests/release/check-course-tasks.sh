#!/usr/bin/env bash
# Checks the course's tasks against the manual: every exercise that asks for a program
# («Напиши», or a project) has its task data/tasks/S.N.toml, titled with the exercise's name
# in «»; the manual's own answer passes the task through zuro-run --check; and every task
# has at least one of the manual's common mistakes in tests/release/course-mistakes/
# (S.N-what.ZUR), and each of them fails it.
#
# Usage: check-course-tasks.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
runner=$build/zuro-run
tasks=$source/data/tasks
mistakes=$source/tests/release/course-mistakes
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/failures.sh"
export LC_ALL=C.UTF-8
iconv -f cp1251 -t utf-8 "$source/data/2.TXT" | tr -d '\r' >"$work/help.txt"

# The exercises that ask for a program, as "S.N<tab>name".
mapfile -t to_write < <(sed -nE 's/^Упражнение ([0-9]+\.[0-9]+)\. (Напиши программу|Проект) «([^»]+)».*/\1\t\3/p' "$work/help.txt")
[ "${#to_write[@]}" -gt 0 ] || fail "found no exercise that asks for a program"
if grep -E '^Упражнение [0-9]+\.[0-9]+\. (Напиши|Проект)' "$work/help.txt" |
    grep -vqE '^Упражнение [0-9]+\.[0-9]+\. (Напиши программу|Проект) «[^»]+»'; then
    fail "an exercise that asks for a program does not name it in «»: $(grep -E '^Упражнение [0-9]+\.[0-9]+\. (Напиши|Проект)' "$work/help.txt" | grep -vE '(Напиши программу|Проект) «' | head -1 | cut -c1-60)"
fi

# The answer's example of exercise S.N: its program and its answers, as a learner types
# them (Windows-1251, CR LF).
answer_program() {
    local number=$1 state=outside line
    : >"$work/answer.lines"
    : >"$work/answer.input"
    while IFS= read -r line; do
        case $state in
        outside) [ "$line" = "ПРИМЕР (ответ $number):" ] && state=program ;;
        program)
            if [[ $line == ВВЕСТИ:* ]]; then
                line=${line#ВВЕСТИ: }
                [[ $line == ничего* ]] && line=""
                printf '%s\n' "$line" >>"$work/answer.input"
            elif [[ $line == "НА ЭКРАНЕ"* || -z $line ]]; then
                break
            else
                printf '%s\n' "$line" >>"$work/answer.lines"
            fi
            ;;
        esac
    done <"$work/help.txt"
    [ -s "$work/answer.lines" ] || return 1
    sed 's/$/\r/' "$work/answer.lines" | head -c -2 | iconv -f utf-8 -t cp1251 >"$work/answer.ZUR"
}

checks=0
declare -A exercise_of=()
for entry in "${to_write[@]}"; do
    number=${entry%%$'\t'*} name=${entry#*$'\t'}
    exercise_of[$number]=yes
    task=$tasks/$number.toml
    if [ ! -f "$task" ]; then
        fail "exercise $number «$name» has no task $number.toml"
        continue
    fi
    title=$(sed -nE 's/^title = "(.*)"$/\1/p' "$task")
    [ "$title" = "$name" ] || fail "$number.toml is titled «$title», the exercise is «$name»"
    if ! answer_program "$number"; then
        fail "exercise $number has no example «ПРИМЕР (ответ $number):» to check its task with"
    elif ! "$runner" --check "$task" "$work/answer.ZUR" >"$work/report" 2>&1; then
        fail "the manual's answer to $number does not pass its task:
$(cat "$work/report")"
    fi
    checks=$((checks + 1))
    found=no
    for mistake in "$mistakes/$number"-*.ZUR; do
        [ -f "$mistake" ] || continue
        found=yes
        status=0
        "$runner" --check "$task" "$mistake" >"$work/report" 2>&1 || status=$?
        [ "$status" -eq 5 ] || fail "the mistake ${mistake##*/} does not fail $number.toml (exit status $status)"
        checks=$((checks + 1))
    done
    [ "$found" = yes ] || fail "task $number.toml has no common mistake to fail it"
done
for task in "$tasks"/*.toml; do
    number=${task##*/}
    number=${number%.toml}
    [ -n "${exercise_of[$number]:-}" ] || fail "task $number.toml belongs to no exercise that asks for a program"
done
for mistake in "$mistakes"/*.ZUR; do
    number=${mistake##*/}
    number=${number%%-*}
    [ -f "$tasks/$number.toml" ] || fail "the mistake ${mistake##*/} belongs to no task"
done

echo "checked ${#to_write[@]} tasks of the course: $checks runs"
[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
