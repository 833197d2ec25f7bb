#!/usr/bin/env bash
# Checks the manual's page: made from a small help text with every form the page knows
# and some it does not, and from the real help text, whose every section the contents must
# reach.
#
# Usage: check-manual-page.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
maker=$build/zuro-manual-page
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# The page with its line breaks as "~", so a pattern may span lines.
flat() { tr '\n' '~' <"$1"; }
expect_in() { flat "$3" | grep -qF -- "$2" || fail "$1: no «$2» in the page"; }
expect_not_in() { ! flat "$3" | grep -qF -- "$2" || fail "$1: «$2» in the page"; }

# The targets of the contents' links, and the ids of the headings, one a line.
links() { grep -o 'href="#[^"]*"' "$1" | sed 's/href="#//; s/"//' | sort; }
ids() { grep -o '<h2 id="[^"]*"' "$1" | sed 's/<h2 id="//; s/"//' | sort; }

printf '%s\r\n' "КРАТКАЯ СПРАВКА" "" "Вступление <с угловыми> & знаками." "" \
    "1. НАЧАЛО" "" "Шаги:" "1. Набери программу." "2. Запусти её." "" \
    "ПРИМЕР (сложение):" "ЗАГ 1" "ПРИ 2" "ВЫВ" "НА ЭКРАНЕ:" "3" "" \
    "ТАБЛИЦА ШАГОВ:" "ШАГ | СЧЁТЧИК" "1 | 1" "2 | 2, 5" "" \
    "ЧАСТАЯ ОШИБКА: пробел <впереди>." "Строка с пробелом не команда." "" \
    ">>> НЕЗНАКОМАЯ ФОРМА <<<" "вторая строка" "" "2. КОНЕЦ" "" "Всё." |
    iconv -f UTF-8 -t WINDOWS-1251 >"$work/help.txt"
"$maker" "$work/help.txt" "$work/page.html" || fail "the page of the small text was not made"
page=$work/page.html
expect_in "title" "<title>КРАТКАЯ СПРАВКА</title>" "$page"
expect_in "a heading" '<h2 id="section-1">1. НАЧАЛО</h2>' "$page"
expect_in "the second heading" '<h2 id="section-2">2. КОНЕЦ</h2>' "$page"
expect_not_in "a numbered step taken for a heading" "<h2 id=\"section-3\"" "$page"
expect_in "the steps kept as lines of a paragraph" "<p>Шаги:<br>" "$page"
expect_in "escaping" "Вступление &lt;с угловыми&gt; &amp; знаками." "$page"
expect_in "an example preformatted" "<pre>ПРИМЕР (сложение):~ЗАГ 1~ПРИ 2~ВЫВ~НА ЭКРАНЕ:~3~</pre>" "$page"
expect_in "a table of steps" "<tr><th>ШАГ</th><th>СЧЁТЧИК</th></tr>~<tr><td>1</td><td>1</td></tr>~<tr><td>2</td><td>2, 5</td></tr>~</table>" "$page"
expect_in "a mistake box" "<aside><strong>ЧАСТАЯ ОШИБКА: пробел &lt;впереди&gt;.</strong><br>~Строка с пробелом не команда.</aside>" "$page"
expect_in "an unknown form as a paragraph" "<p>&gt;&gt;&gt; НЕЗНАКОМАЯ ФОРМА &lt;&lt;&lt;<br>" "$page"
expect_in "a contents made where the text has none" '<li><a href="#section-2">2. КОНЕЦ</a></li>' "$page"
[ "$(links "$page")" = "$(ids "$page")" ] || fail "the contents do not link each heading once"

"$maker" "$source/data/2.TXT" "$work/manual.html" || fail "the manual's page was not made"
[ -n "$(ids "$work/manual.html")" ] || fail "the manual's page has no sections"
[ "$(links "$work/manual.html")" = "$(ids "$work/manual.html")" ] ||
    fail "the manual's contents do not link each section once"
cmp -s "$work/manual.html" "$build/manual.html" ||
    fail "the page beside the editor is not the one the help text makes"

if "$maker" "$work/missing.txt" "$work/out.html" 2>"$work/err"; then
    fail "a missing help text made a page"
fi
grep -q "Cannot open file" "$work/err" || fail "a missing help text: no reason given"

[ "$failures" -eq 0 ] || exit 1
echo "the manual's page: checked"
