#!/usr/bin/env bash
# Checks the manual's page: made from a small help text with every form the page knows
# and some it does not, and from the real help text, whose every section the contents must
# reach, whose exercises and answers must link each other, whose task links must reach the
# course's task files, and which a phone and a printer must show well.
#
# Usage: check-manual-page.sh BUILD_DIR SOURCE_DIR [TASKS_URL]
# TASKS_URL is what the build gave the page beside the editor (default "tasks/").
set -euo pipefail

build=$1
source=$2
tasks_url=${3:-tasks/}
maker=$build/zuro-manual-page
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/failures.sh"
# The page with its line breaks as "~", so a pattern may span lines.
flat() { tr '\n' '~' <"$1"; }
expect_in() { flat "$3" | grep -qF -- "$2" || fail "$1: no «$2» in the page"; }
expect_not_in() { ! flat "$3" | grep -qF -- "$2" || fail "$1: «$2» in the page"; }

# The targets of the contents' links, the ids of the sections, every link within the page
# and every id, one a line.
contents_links() { sed -n '/<nav id="contents">/,/<\/nav>/p' "$1" | grep -o 'href="#[^"]*"' | sed 's/href="#//; s/"//' | sort; }
section_ids() { grep -o '<section id="[^"]*"' "$1" | sed 's/<section id="//; s/"//' | sort; }
inner_links() { grep -o 'href="#[^"]*"' "$1" | sed 's/href="#//; s/"//' | sort -u; }
all_ids() { grep -o ' id="[^"]*"' "$1" | sed 's/ id="//; s/"//' | sort; }

printf '%s\r\n' "КРАТКАЯ СПРАВКА" "" "Вступление <с угловыми> & знаками." "" \
    "Как найти слово. Ctrl+F — только в окне справки." "" \
    "1. НАЧАЛО" "" "Шаги:" "1. Набери программу." "2. Запусти её." "" \
    "ПРИМЕР (сложение):" "ЗАГ 1" "ПРИ 2" "ВЫВ" "НА ЭКРАНЕ:" "3" "" \
    "ТАБЛИЦА ШАГОВ:" "ШАГ | СЧЁТЧИК" "1   | 1" "2   | 2, 5" "" \
    "ЧАСТАЯ ОШИБКА: пробел <впереди>." "Строка с пробелом не команда (раздел 2)." "" \
    "Подумай, что напишет программа:" "" \
    "ПРИМЕР (вопрос):" "ВВД ЧИСЛО?" "УМН 2" "ВЫВ" "ВВЕСТИ: 21" "" \
    "Сначала подумай, потом смотри ниже." "" "НА ЭКРАНЕ:" "42" "" \
    "Коротко:" "— ЗАГ кладёт число, раздел 2;" "— ВЫВ пишет его." "" \
    "Упражнение 1.1. Напиши программу «Три»: она пишет 3." "" \
    "Упражнение 1.2. Подумай: что напишет «ВЫВ»? Смотри разделы 1–2 и раздел 9." "" \
    "Со звёздочкой: пусть она пишет и 4." "" \
    "Ответы к разделу 1" "" "Ответ 1.1. Так:" "" "Ответ 1.2. Ноль." "" \
    ">>> НЕЗНАКОМАЯ ФОРМА <<<" "вторая строка" "" "2. КОНЕЦ" "" "Всё." |
    iconv -f UTF-8 -t WINDOWS-1251 >"$work/help.txt"
"$maker" "$work/help.txt" "$work/page.html" "../tasks/" || fail "the page of the small text was not made"
page=$work/page.html
expect_in "title" "<title>КРАТКАЯ СПРАВКА</title>" "$page"
expect_in "a viewport for phones" '<meta name="viewport" content="width=device-width, initial-scale=1">' "$page"
expect_in "a heading" '<section id="section-1">~<h2>1. НАЧАЛО</h2>' "$page"
expect_in "the second heading" '<section id="section-2">~<h2>2. КОНЕЦ</h2>' "$page"
expect_in "a way back after a section" '<p class="to-contents"><a href="#contents">К содержанию</a></p>~</section>~<section id="section-2">' "$page"
expect_not_in "a numbered step taken for a heading" "<section id=\"section-3\"" "$page"
expect_in "the steps kept as lines of a paragraph" "<p>Шаги:<br>" "$page"
expect_in "escaping" "Вступление &lt;с угловыми&gt; &amp; знаками." "$page"
expect_not_in "a paragraph only for the viewer" "Ctrl+F" "$page"
expect_in "an example: its label outside the program, the output a block of its own" \
    '<div class="example">~<p class="label">ПРИМЕР (сложение):</p>~<pre class="program">ЗАГ 1~ПРИ 2~ВЫВ</pre>~<p class="label">НА ЭКРАНЕ:</p>~<pre class="output">3</pre>~</div>' "$page"
expect_in "a predicted output folded, the answers outside the program" \
    '<pre class="program">ВВД ЧИСЛО?~УМН 2~ВЫВ</pre>~<p class="label">ВВЕСТИ: 21</p>~<details><summary>Проверь себя</summary>~<p class="label">НА ЭКРАНЕ:</p>~<pre class="output">42</pre>~</details>' "$page"
expect_not_in "the prompt shown on the page" "Сначала подумай, потом смотри ниже." "$page"
expect_in "a table of steps, its cells without the blanks that line them up" "<tr><th>ШАГ</th><th>СЧЁТЧИК</th></tr>~<tr><td>1</td><td>1</td></tr>~<tr><td>2</td><td>2, 5</td></tr>~</table>" "$page"
expect_in "a mistake box" "<aside><strong>ЧАСТАЯ ОШИБКА: пробел &lt;впереди&gt;.</strong><br>~Строка с пробелом не команда (раздел <a href=\"#section-2\">2</a>).</aside>" "$page"
expect_in "a summary" '<aside class="summary"><strong>Коротко:</strong>~<ul>~<li>ЗАГ кладёт число, раздел <a href="#section-2">2</a>;</li>~<li>ВЫВ пишет его.</li>~</ul></aside>' "$page"
expect_in "an exercise to write a program: its anchor, its answer and its task" \
    '<p class="exercise" id="exercise-1-1">Упражнение 1.1. Напиши программу «Три»: она пишет 3. <a href="#answer-1-1">Ответ</a> <a class="task" href="../tasks/1.1.toml">Задание для проверки</a></p>' "$page"
expect_in "an exercise to think about: no task, a range of sections linked, a section that does not exist left alone" \
    '<p class="exercise" id="exercise-1-2">Упражнение 1.2. Подумай: что напишет «ВЫВ»? Смотри разделы <a href="#section-1">1</a>–<a href="#section-2">2</a> и раздел 9. <a href="#answer-1-2">Ответ</a></p>' "$page"
expect_in "a harder step" '<p class="star">★ Со звёздочкой: пусть она пишет и 4.</p>' "$page"
expect_in "the answers of a section" '<h3>Ответы к разделу <a href="#section-1">1</a></h3>' "$page"
expect_in "an answer links back" '<p class="answer" id="answer-1-1">Ответ 1.1. Так: <a href="#exercise-1-1">К упражнению</a></p>' "$page"
expect_in "an unknown form as a paragraph" "<p>&gt;&gt;&gt; НЕЗНАКОМАЯ ФОРМА &lt;&lt;&lt;<br>" "$page"
expect_in "a contents made where the text has none" '<li><a href="#section-2">2. КОНЕЦ</a></li>' "$page"
[ "$(contents_links "$page")" = "$(section_ids "$page")" ] || fail "the contents do not link each heading once"

# --- The manual ---------------------------------------------------------------------------
manual=$work/manual.html
"$maker" "$source/data/2.TXT" "$manual" "$source/data/tasks/" || fail "the manual's page was not made"
[ -n "$(section_ids "$manual")" ] || fail "the manual's page has no sections"
[ "$(contents_links "$manual")" = "$(section_ids "$manual")" ] ||
    fail "the manual's contents do not link each section once"
[ -z "$(all_ids "$manual" | uniq -d)" ] || fail "the manual's page has ids twice: $(all_ids "$manual" | uniq -d | head -3)"
for target in $(inner_links "$manual"); do
    all_ids "$manual" | grep -qxF "$target" || fail "the link to #$target leads nowhere"
done
expect_in "a viewport for phones" '<meta name="viewport" content="width=device-width, initial-scale=1">' "$manual"
expect_in "a print style" "@media print {" "$manual"
expect_in "examples, tables and boxes kept whole in print" ".example, pre, table, aside, details, .exercise { break-inside: avoid; }" "$manual"
expect_in "the cheat sheet on a page of its own" "section.cheat-sheet { break-before: page; break-inside: avoid;" "$manual"
expect_in "the cheat sheet marked" '<section id="section-14" class="cheat-sheet">' "$manual"

# Every exercise of the text has its anchor and a link to its answer, which links back.
iconv -f cp1251 -t utf-8 "$source/data/2.TXT" | tr -d '\r' >"$work/help.utf8"
mapfile -t numbers < <(grep -oE '^Упражнение [0-9]+\.[0-9]+\.' "$work/help.utf8" | grep -oE '[0-9]+\.[0-9]+')
[ "${#numbers[@]}" -gt 0 ] || fail "found no exercises in 2.TXT"
for number in "${numbers[@]}"; do
    anchor=${number/./-}
    grep -q "<p class=\"exercise\" id=\"exercise-$anchor\">.*<a href=\"#answer-$anchor\">Ответ</a>" "$manual" ||
        fail "exercise $number has no anchor with a link to its answer"
    grep -q "<p class=\"answer\" id=\"answer-$anchor\">.*<a href=\"#exercise-$anchor\">К упражнению</a>" "$manual" ||
        fail "the answer to exercise $number has no anchor with a link back"
done
# Every «раздел N» of the text is a link on the page.
unlinked=$(grep -oiE "раздел(а|е|ы|у|ом|ах)? [0-9]+" "$manual" | head -3 || true)
[ -z "$unlinked" ] || fail "section references left as plain text: $unlinked"
# Every exercise to write a program links to its task, and every task is linked.
mapfile -t to_write < <(grep -oE '^Упражнение [0-9]+\.[0-9]+\. (Напиши|Проект)' "$work/help.utf8" | grep -oE '[0-9]+\.[0-9]+')
for number in "${to_write[@]}"; do
    grep -qF "<a class=\"task\" href=\"$source/data/tasks/$number.toml\">" "$manual" ||
        fail "exercise $number asks for a program, but links to no task"
done
while read -r linked; do
    [ -f "$linked" ] || fail "the page links to the task $linked, which does not exist"
done < <(grep -o '<a class="task" href="[^"]*"' "$manual" | sed 's/.*href="//; s/"$//')
for task in "$source"/data/tasks/*.toml; do
    grep -qF "href=\"$task\"" "$manual" || fail "no exercise links to the task ${task##*/}"
done
# What a learner copies from a program block is program lines only.
if sed -n '/<pre class="program">/,/<\/pre>/p' "$manual" | grep -qE 'ПРИМЕР|НА ЭКРАНЕ|ВВЕСТИ:|ОКНО ОШИБКИ'; then
    fail "a program block holds a label a learner must not type"
fi
prompts=$(grep -cxF 'Сначала подумай, потом смотри ниже.' "$work/help.utf8")
[ "$(grep -c '<details><summary>Проверь себя</summary>' "$manual")" -eq "$prompts" ] ||
    fail "the page folds $(grep -c '<details>' "$manual") outputs, the text asks to predict $prompts"
for viewer_only in "Как листать справку" "Как найти слово" "Как найти раздел" "ПОИСК В СПРАВКЕ" "PageDown"; do
    expect_not_in "a paragraph only for the viewer" "$viewer_only" "$manual"
done

"$maker" "$source/data/2.TXT" "$work/built.html" "$tasks_url" || fail "the manual's page was not made"
cmp -s "$work/built.html" "$build/manual.html" ||
    fail "the page beside the editor is not the one the help text makes"

if "$maker" "$work/missing.txt" "$work/out.html" 2>"$work/err"; then
    fail "a missing help text made a page"
fi
grep -q "Cannot open file" "$work/err" || fail "a missing help text: no reason given"

[ "$failures" -eq 0 ] || exit 1
echo "the manual's page: checked"
