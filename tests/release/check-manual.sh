#!/usr/bin/env bash
# Checks the viewer texts 1.TXT and 2.TXT: their file format (Windows-1251, CR LF), that the
# help names every command of the language, and that every example program in the help
# prints what the help says it prints, run through zuro-run.
#
# An example in 2.TXT is written for the learner as
#   ПРИМЕР ...:             header (a line starting with ПРИМЕР and ending with a colon)
#   <program lines>
#   ВВЕСТИ: <answer>        optional, one per answer; "ничего..." is the empty answer
#   ОКНО ОШИБКИ:            optional, followed by the error messages in order
#   НА ЭКРАНЕ:              followed by the output area's lines up to a blank line
# An example the learner is asked to predict ("Подумай, ..." in the paragraph before it)
# keeps its output out of sight: after the program (and its answers) come a blank line, the
# paragraph "Сначала подумай, потом смотри ниже.", a blank line, and only then НА ЭКРАНЕ.
# "НА ЭКРАНЕ, НАПРИМЕР:" marks an output that depends on the random generator: some seed
# must reproduce it exactly.
#
# A table of steps follows the example whose run it shows, after a blank line:
#   ТАБЛИЦА ШАГОВ:
#   ШАГ | АКК | СЧЁТЧИК | СТРОКА
#   <step> | <accumulator after> | <counter values during the step, ", " between> | <line text>
# up to a blank line, one row for every step of the run. Cells may be padded with blanks so
# that the columns line up in the viewer's font; the line text comes last, as it alone has
# letters of uneven width. The rows are compared with what
# zuro-run --trace shows: the first counter value is the line the step performs, the last one
# is where the next tick starts from.
#
# A mistake box is a line "ЧАСТАЯ ОШИБКА: <title>" followed by its text up to a blank line.
#
# The help is read in a small viewer, so the layout is checked too: every paragraph fits
# about one screen, a table row fits the viewer's width, the table of contents matches the
# section headings, section references point at sections that exist, and every exercise
# has its answer at the end of its own section, under "Ответы к разделу N". An example without an error window holds only comments and well-formed command
# lines, short enough not to wrap in the editor: learners copy them as they stand.
#
# Usage: check-manual.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
runner=$build/zuro-run
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

end_message='ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ'

# --- File format -------------------------------------------------------------------------
for name in 1.TXT 2.TXT; do
    file=$source/data/$name
    if [ ! -s "$file" ]; then
        fail "$name is missing or empty"
        continue
    fi
    # Byte 0x98 is the one byte Windows-1251 leaves undefined; iconv rejects it.
    if ! iconv -f cp1251 -t utf-8 "$file" >"$work/$name.utf8" 2>/dev/null; then
        fail "$name is not valid Windows-1251 text"
        continue
    fi
    if head -c 3 "$file" | od -An -tx1 | grep -q 'ef bb bf'; then
        fail "$name starts with a UTF-8 byte-order mark"
    fi
    # Every line break is CR LF: no LF without CR before it, no CR without LF after it.
    lf=$(tr -cd '\n' <"$file" | wc -c)
    cr=$(tr -cd '\r' <"$file" | wc -c)
    crlf=$(grep -c $'\r$' "$file" || true)
    if [ "$lf" -ne "$crlf" ] || [ "$cr" -ne "$crlf" ]; then
        fail "$name has line breaks other than CR LF ($lf LF, $cr CR, $crlf CR LF)"
    fi
    # A text saved as UTF-8 instead of Windows-1251 still decodes as Windows-1251, into
    # nonsense; Russian text in Windows-1251 is practically never valid UTF-8.
    if LC_ALL=C grep -q '[^ -~[:cntrl:]]' "$file" && iconv -f utf-8 -t utf-8 "$file" >/dev/null 2>&1; then
        fail "$name is UTF-8, not Windows-1251"
    fi
done
[ -f "$work/2.TXT.utf8" ] || { echo "$failures failure(s)" >&2; exit 1; }
tr -d '\r' <"$work/2.TXT.utf8" >"$work/help.txt"

# Lengths below are counted in characters, not bytes.
export LC_ALL=C.UTF-8
probe=ЖЖ
[ "${#probe}" -eq 2 ] || { fail "no UTF-8 locale (C.UTF-8) to count characters in"; exit 1; }

# --- Every command is described ----------------------------------------------------------
# The command names as the interpreter knows them, in its test order.
mapfile -t commands < <(sed -n '/kCommands = /,/}};/p' "$source/interpreter/commands.h" |
    grep -o 'U"[^"]*"' | sed 's/^U"//; s/"$//')
[ "${#commands[@]}" -eq 16 ] || fail "found ${#commands[@]} command names in commands.h, not 16"
for name in "${commands[@]}"; do
    # Each command has a paragraph of its own starting with its name and a dash.
    grep -qE "^$name( [^ ]+)? — " "$work/help.txt" || fail "2.TXT describes no command $name"
done
# The help lists the test order, which the jump rules depend on.
order=$(IFS=,; echo "${commands[*]}")
order=${order//,/, }
grep -qF "$order." "$work/help.txt" || fail "2.TXT does not list the test order: $order"

# --- Layout for the viewer ----------------------------------------------------------------
# About 300 characters fill one screen of the viewer (473 x 233 px, Arial 21 px).
max_paragraph=300
mapfile -t help_lines <"$work/help.txt"
for i in "${!help_lines[@]}"; do
    line=${help_lines[i]}
    [ "${#line}" -le "$max_paragraph" ] ||
        fail "2.TXT line $((i + 1)) is a paragraph of ${#line} characters, more than $max_paragraph: ${line:0:40}..."
done

# The table of contents: the lines after СОДЕРЖАНИЕ up to a blank line, numbered 1, 2, ...
# Each entry has a heading of its own, the same text on a line after a blank line; every
# such heading (a numbered line in capitals) is in the table.
toc=()
in_toc=no
for line in "${help_lines[@]}"; do
    if [ "$in_toc" = yes ]; then
        [ -n "$line" ] || break
        toc+=("$line")
    elif [ "$line" = СОДЕРЖАНИЕ ]; then
        in_toc=yes
    fi
done
[ "${#toc[@]}" -gt 0 ] || fail "2.TXT has no table of contents (СОДЕРЖАНИЕ)"
for i in "${!toc[@]}"; do
    [[ ${toc[i]} == "$((i + 1)). "* ]] || fail "table of contents entry $((i + 1)) is '${toc[i]}'"
done
headings=()
previous=""
for line in "${help_lines[@]}"; do
    if [ -z "$previous" ] && [[ $line =~ ^[0-9]+\.\  ]] && [ "${line^^}" = "$line" ]; then
        headings+=("$line")
    fi
    previous=$line
done
for entry in "${toc[@]}"; do
    found=no
    for heading in "${headings[@]}"; do
        [ "$heading" = "$entry" ] && found=yes
    done
    [ "$found" = yes ] || fail "table of contents entry '$entry' has no section heading"
done
for heading in "${headings[@]}"; do
    found=no
    for entry in "${toc[@]}"; do
        [ "$heading" = "$entry" ] && found=yes
    done
    [ "$found" = yes ] || fail "section heading '$heading' is not in the table of contents"
done
# "раздел 6", "разделе 11", "разделы 1–6": every number must be a section.
while read -r number; do
    ((number >= 1 && number <= ${#toc[@]})) ||
        fail "2.TXT refers to section $number, which does not exist"
done < <(grep -oiE 'раздел(а|е|ы|у|ом|ах)? [0-9]+(–[0-9]+)?' "$work/help.txt" | grep -oE '[0-9]+')

# Exercises "Упражнение 4.2." and answers "Ответ 4.2." pair up, in a section that exists.
mapfile -t exercises < <(grep -oE '^Упражнение [0-9]+\.[0-9]+\.' "$work/help.txt" | sed 's/^Упражнение //; s/\.$//')
mapfile -t solutions < <(grep -oE '^Ответ [0-9]+\.[0-9]+\.' "$work/help.txt" | sed 's/^Ответ //; s/\.$//')
[ "${#exercises[@]}" -gt 0 ] || fail "2.TXT has no exercises"
declare -A has_exercise=() has_solution=()
for number in "${exercises[@]}"; do has_exercise[$number]=yes; done
for number in "${solutions[@]}"; do has_solution[$number]=yes; done
for number in "${exercises[@]}"; do
    [ -n "${has_solution[$number]:-}" ] || fail "exercise $number has no answer"
    section=${number%%.*}
    ((section >= 1 && section <= ${#toc[@]})) ||
        fail "exercise $number is numbered after no section"
done
for number in "${solutions[@]}"; do
    [ -n "${has_exercise[$number]:-}" ] || fail "answer $number answers no exercise"
done
# Each section's answers close it: "Ответы к разделу N" after its last exercise, then the
# answers to its exercises and to no other.
section_now=0
declare -A answers_line=() exercise_section=() answer_section=() answer_after_title=()
for i in "${!help_lines[@]}"; do
    line=${help_lines[i]}
    if [[ $line =~ ^([0-9]+)\.\  ]] && [ "${line^^}" = "$line" ] && { ((i == 0)) || [ -z "${help_lines[i - 1]}" ]; }; then
        section_now=${BASH_REMATCH[1]}
    elif [[ $line =~ ^Ответы\ к\ разделу\ ([0-9]+)$ ]]; then
        [ "${BASH_REMATCH[1]}" = "$section_now" ] ||
            fail "line $((i + 1)): '$line' stands in section $section_now"
        [ -z "${answers_line[$section_now]:-}" ] || fail "section $section_now has two answer parts"
        answers_line[$section_now]=$((i + 1))
    elif [[ $line =~ ^Упражнение\ (([0-9]+)\.[0-9]+)\. ]]; then
        exercise_section[${BASH_REMATCH[1]}]=$section_now
        [ -z "${answers_line[$section_now]:-}" ] ||
            fail "exercise ${BASH_REMATCH[1]} stands after the answers of its section"
    elif [[ $line =~ ^Ответ\ (([0-9]+)\.[0-9]+)\. ]]; then
        answer_section[${BASH_REMATCH[1]}]=$section_now
        [ -n "${answers_line[$section_now]:-}" ] && answer_after_title[${BASH_REMATCH[1]}]=yes
    fi
done
for number in "${exercises[@]}"; do
    section=${number%%.*}
    [ "${exercise_section[$number]:-}" = "$section" ] || fail "exercise $number stands in section ${exercise_section[$number]:-?}"
    [ -n "${answers_line[$section]:-}" ] || fail "section $section has exercises but no «Ответы к разделу $section»"
    [ "${answer_section[$number]:-}" = "$section" ] && [ -n "${answer_after_title[$number]:-}" ] ||
        fail "the answer to exercise $number is not among «Ответы к разделу $section»"
done
for section in "${!answers_line[@]}"; do
    found=no
    for number in "${exercises[@]}"; do [ "${number%%.*}" = "$section" ] && found=yes; done
    [ "$found" = yes ] || fail "«Ответы к разделу $section» answer no exercise"
done
[ -z "$(printf '%s\n' "${exercises[@]}" | sort | uniq -d)" ] || fail "2.TXT numbers two exercises alike"
[ -z "$(printf '%s\n' "${solutions[@]}" | sort | uniq -d)" ] || fail "2.TXT numbers two answers alike"

# --- The examples ------------------------------------------------------------------------
[ -x "$runner" ] || { fail "no zuro-run at $runner"; echo "$failures failure(s)" >&2; exit 1; }

# What a well-formed line of an example looks like: a name alone for the commands without
# operand, a name with or without one space and text for the text commands, a name, one
# space and a number or a cell for the rest.
declare -A is_command=()
for name in "${commands[@]}"; do is_command[$name]=yes; done
without_operand=" РАЗ НОН ОЧТ ОЧС ВЫВ "
with_text=" ПСТ ВВД "
for name in ${without_operand} ${with_text}; do
    [ -n "${is_command[$name]:-}" ] || fail "the checker's command $name is not a command"
done
number_operand='^№?[+-]?([0-9]+|(\$|0[xX]|[xX])[0-9A-Fa-f]+)$'
max_program_line=30 # wider lines wrap in the editor and then run as two lines
# Prints why an example line is not a correct program line, or nothing when it is one.
line_fault() {
    local line=$1 name=${1:0:3} operand=${1:4}
    [ "${#line}" -le "$max_program_line" ] || { echo "longer than $max_program_line characters"; return; }
    [[ $line == \** ]] && return
    [ -n "${is_command[$name]:-}" ] || { echo "names no command"; return; }
    if [[ $without_operand == *" $name "* ]]; then
        [ "$line" = "$name" ] || echo "has text after a command without operand"
    elif [ "$line" = "$name" ] && [[ $with_text == *" $name "* ]]; then
        return # an empty line of output, or a question without text
    elif [ "${line:3:1}" != " " ]; then
        echo "has no space after the command's name"
    elif [[ $with_text == *" $name "* ]]; then
        return
    else
        [[ $operand =~ $number_operand ]] || echo "has an operand that is not a number"
    fi
}

examples=0
# Runs one example; its parts are in the globals below.
run_example() {
    local program=$work/example.ZUR
    examples=$((examples + 1))
    if [ ${#error_lines[@]} -eq 0 ]; then
        local program_line fault
        for program_line in "${program_lines[@]}"; do
            fault=$(line_fault "$program_line")
            [ -z "$fault" ] ||
                fail "example '$header' (line $header_line) shows no error, but its line '$program_line' $fault"
        done
    fi
    # The lines as the editor would save them: Windows-1251, CR LF between lines.
    printf '%s\r\n' "${program_lines[@]}" | head -c -2 | iconv -f utf-8 -t cp1251 >"$program"
    local expected
    expected=$(printf '%s\n' "${output_lines[@]}" "$end_message")
    local expected_errors=""
    [ ${#error_lines[@]} -eq 0 ] || expected_errors=$(printf '%s\n' "${error_lines[@]}")

    if [ ${#answers[@]} -eq 0 ]; then
        : >"$work/answers"
    else
        printf '%s\n' "${answers[@]}" >"$work/answers"
    fi

    local seeds=1
    [ "$loose" = yes ] && seeds=500
    local seed status actual errors
    for ((seed = 1; seed <= seeds; seed++)); do
        status=0
        "$runner" --final --seed "$seed" --max-steps 100000 "$program" <"$work/answers" \
            >"$work/stdout" 2>"$work/stderr" || status=$?
        actual=$(cat "$work/stdout")
        errors=$(sed -n "s|^$program:[0-9]*: ||p" "$work/stderr")
        if [ "$actual" = "$expected" ] && [ "$errors" = "$expected_errors" ]; then
            local want=0
            [ -z "$expected_errors" ] || want=1
            [ "$status" -eq "$want" ] ||
                fail "example '$header' (line $header_line): zuro-run exited with $status, not $want"
            return
        fi
    done
    fail "example '$header' (line $header_line) does not print what 2.TXT shows
--- program:
$(printf '%s\n' "${program_lines[@]}")
--- expected output:
$expected
--- actual output (seed $seeds, exit status $status):
$actual
--- expected errors:
$expected_errors
--- actual standard error:
$(cat "$work/stderr")"
}

table_columns='ШАГ | АКК | СЧЁТЧИК | СТРОКА'
max_table_row=34 # characters, a padding blank counting as half of one (it is about half as
# wide as a digit); wider rows wrap in the viewer
tables=0
# A row with the blanks that pad its cells taken away.
cells_trimmed() {
    local row=$1
    while [[ $row == *"  |"* ]]; do row=${row//  |/ |}; done
    echo "$row"
}
# Checks the table of steps in table_title and table_rows against the trace of the latest
# example's run.
check_table() {
    local where="table of steps at line $table_line"
    tables=$((tables + 1))
    if [ "$examples" -eq 0 ]; then
        fail "$where follows no example"
        return
    fi
    where+=" (example '$header', line $header_line)"
    if [ "$loose" = yes ]; then
        fail "$where: the example's output depends on the random generator"
        return
    fi
    local row
    for row in "$table_title" "${table_rows[@]}"; do
        local trimmed
        trimmed=$(cells_trimmed "$row")
        ((${#trimmed} + (${#row} - ${#trimmed}) / 2 <= max_table_row)) ||
            fail "$where: row '$row' is wider than $max_table_row characters"
    done
    if [ "$(cells_trimmed "$table_title")" != "$table_columns" ]; then
        fail "$where: its first line is '$table_title', not '$table_columns'"
        return
    fi
    local rows=${#table_rows[@]} lines=${#program_lines[@]}
    if [ "$rows" -eq 0 ]; then
        fail "$where has no rows"
        return
    fi
    # The trace shows the accumulator before each step; a line added after the program is
    # performed once the last step leaves the counter at the last line, and its trace entry
    # shows the accumulator after that step.
    local program=$work/table.ZUR
    printf '%s\r\n' "${program_lines[@]}" ВЫВ | head -c -2 | iconv -f utf-8 -t cp1251 >"$program"
    if [ ${#answers[@]} -eq 0 ]; then
        : >"$work/answers"
    else
        printf '%s\n' "${answers[@]}" >"$work/answers"
    fi
    "$runner" --final --seed 1 --max-steps $((rows + 2)) --trace "$program" <"$work/answers" \
        >/dev/null 2>"$work/trace" || true
    local trace_line=() trace_text=() trace_akk=() entry
    local pattern='^(-?[0-9]+): (.*)  \[AKK=(-?[0-9]+)\]$'
    while IFS= read -r entry; do
        if [[ $entry =~ $pattern ]]; then
            trace_line+=("${BASH_REMATCH[1]}")
            trace_text+=("${BASH_REMATCH[2]}")
            trace_akk+=("${BASH_REMATCH[3]}")
        fi
    done <"$work/trace"
    # The program's own run never performs the added line: its last tick ends the run.
    local steps=${#trace_line[@]} added=no
    if ((steps > 0 && trace_line[steps - 1] == lines + 1)); then
        steps=$((steps - 1)) added=yes
    fi
    if ((steps > rows)); then
        fail "$where lists $rows steps, the run performs more"
        return
    fi
    if ((steps < rows)); then
        fail "$where lists $rows steps, the run performs $steps"
        return
    fi
    if [ "$added" = no ]; then
        fail "$where: the last step leaves the counter past line $lines, so nothing shows the accumulator after it"
        return
    fi
    local i row step counters text akk extra counter
    local -a path
    for ((i = 0; i < rows; i++)); do
        row=$(cells_trimmed "${table_rows[i]}")
        IFS=$'\t' read -r step akk counters text extra <<<"${row// | /$'\t'}"
        if [ -z "$akk" ] || [ -n "$extra" ]; then
            fail "$where: row '$row' does not have four columns"
            continue
        fi
        [ "$step" = $((i + 1)) ] || fail "$where: row $((i + 1)) is numbered '$step'"
        IFS=$'\t' read -r -a path <<<"${counters//, /$'\t'}"
        for counter in "${path[@]}"; do
            [[ $counter =~ ^-?[0-9]+$ ]] || fail "$where, step $((i + 1)): counter '$counter' is not a number"
        done
        [[ ${path[0]} =~ ^-?[0-9]+$ && ${path[-1]} =~ ^-?[0-9]+$ ]] || continue
        [ "${path[0]}" -eq "${trace_line[i]}" ] ||
            fail "$where, step $((i + 1)): the counter starts at ${path[0]}, the run performs line ${trace_line[i]}"
        [ "$text" = "${trace_text[i]}" ] ||
            fail "$where, step $((i + 1)): the line is '$text', the run performs '${trace_text[i]}'"
        [ "$akk" = "${trace_akk[i + 1]}" ] ||
            fail "$where, step $((i + 1)): the accumulator is $akk, the run leaves ${trace_akk[i + 1]}"
        [ $((path[-1] + 1)) -eq "${trace_line[i + 1]}" ] ||
            fail "$where, step $((i + 1)): the counter ends at ${path[-1]}, the next tick performs line ${trace_line[i + 1]}"
    done
}

predict_prompt='Сначала подумай, потом смотри ниже.'
state=outside
line_number=0
previous_line=""
predict=no # the paragraph before the examples asks the learner to predict them
while IFS= read -r line || [ -n "$line" ]; do
    line_number=$((line_number + 1))
    case $state in
    outside)
        if [[ $line == ПРИМЕР*: ]]; then
            state=program header=$line header_line=$line_number loose=no folded=no
            program_lines=() answers=() error_lines=() output_lines=()
            predicted=$predict
        elif [ "$line" = "ТАБЛИЦА ШАГОВ:" ]; then
            state=table table_line=$line_number table_title="" table_rows=()
        elif [[ $line == "ЧАСТАЯ ОШИБКА:"* ]]; then
            [[ $line =~ ^"ЧАСТАЯ ОШИБКА: "[^\ ] ]] || fail "mistake box at line $line_number has no title"
            state=box box_line=$line_number box_text=no predict=no
        elif [ -n "$line" ] && [ -z "$previous_line" ]; then
            predict=no
            [[ $line == *Подумай* && $line != Упражнение* ]] && predict=yes
        fi
        ;;
    table)
        if [ -n "$line" ] && [ -z "$table_title" ]; then
            table_title=$line
        elif [ -n "$line" ]; then
            table_rows+=("$line")
        else
            check_table
            state=outside
        fi
        ;;
    box)
        if [ -n "$line" ]; then
            box_text=yes
        else
            [ "$box_text" = yes ] || fail "mistake box at line $box_line has no text"
            state=outside
        fi
        ;;
    prompt)
        # After the program's blank line: the prompt, a blank line, then the output.
        if [ -z "$line" ] && [ "$folded" = yes ]; then
            state=output_title
        elif [ "$line" = "$predict_prompt" ] && [ "$folded" = no ]; then
            folded=yes
        else
            fail "example '$header' (line $header_line): after its program comes '$line', not НА ЭКРАНЕ or «$predict_prompt»"
            state=outside
        fi
        ;;
    output_title)
        if [[ $line == "НА ЭКРАНЕ:" ]]; then
            state=output
        elif [[ $line == "НА ЭКРАНЕ, НАПРИМЕР:" ]]; then
            state=output loose=yes
        else
            fail "example '$header' (line $header_line): «$predict_prompt» is not followed by НА ЭКРАНЕ"
            state=outside
        fi
        ;;
    program | errors)
        if [[ $line == "НА ЭКРАНЕ:" ]]; then
            state=output
        elif [[ $line == "НА ЭКРАНЕ, НАПРИМЕР:" ]]; then
            state=output loose=yes
        elif [ "$state" = program ] && [[ $line == "ВВЕСТИ: "* ]]; then
            answer=${line#ВВЕСТИ: }
            [[ $answer == ничего* ]] && answer=""
            answers+=("$answer")
        elif [ "$state" = program ] && [[ $line == "ОКНО ОШИБКИ:" ]]; then
            state=errors
        elif [ -z "$line" ] && [ "$state" = program ] && [ ${#program_lines[@]} -gt 0 ]; then
            state=prompt
        elif [ -z "$line" ]; then
            fail "example '$header' (line $header_line) has no НА ЭКРАНЕ part"
            state=outside
        elif [ "$state" = errors ]; then
            error_lines+=("$line")
        elif [ ${#answers[@]} -gt 0 ]; then
            fail "example '$header' (line $header_line): program line after ВВЕСТИ"
        else
            program_lines+=("$line")
        fi
        ;;
    output)
        if [ -z "$line" ]; then
            run_example
            state=outside
            [ "$predicted" = no ] || [ "$folded" = yes ] ||
                fail "example '$header' (line $header_line) follows a «Подумай», but its output stands right under the program, with no «$predict_prompt»"
        else
            output_lines+=("$line")
        fi
        ;;
    esac
    previous_line=$line
done <"$work/help.txt"
case $state in
output) run_example ;;
table) check_table ;;
box) [ "$box_text" = yes ] || fail "mistake box at line $box_line has no text" ;;
program | errors | prompt | output_title) fail "example '$header' (line $header_line) is not finished" ;;
esac

# A change of the example layout that this parser no longer recognises must not pass
# silently as "nothing to check".
[ "$examples" -gt 0 ] || fail "found no examples in 2.TXT"
[ "$tables" -gt 0 ] || fail "found no table of steps in 2.TXT"

echo "checked $examples examples and $tables tables of steps of 2.TXT"
if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
