#!/usr/bin/env bash
# Keeps the manual page of zuro-run and its --help text from drifting apart: the usage
# lines, every option with its description, every sentence of the help's prose and every
# exit status of --help must appear in the rendered page, and every option the page names
# must exist in --help.
#
# Usage: check-manpage.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
page=$source/data/zuro-run.1
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/zuro-run" --help >"$work/help"

# Render without formatting characters and with a line length no paragraph reaches, so
# that no text is broken or hyphenated; then turn groff's typographic hyphens and minus
# signs back into ASCII ones.
groff -k -man -Tutf8 -P-cbou -rLL=10000n -rHY=0 -ww "$page" 2>"$work/groff.err" |
    sed 's/‐/-/g; s/−/-/g' >"$work/page"
if [ -s "$work/groff.err" ]; then
    fail "groff warns about the page: $(cat "$work/groff.err")"
fi
# The page as one line with single blanks.
flat=$(tr -s ' \n' '  ' <"$work/page")
# One section of the rendered page, flattened: from its heading to the next heading.
section() {
    awk -v name="$1" '/^[A-Z][A-Z ]*$/ { inside = ($0 == name); next } inside' "$work/page" |
        tr -s ' \n' '  '
}
contains() { [[ $1 == *"$2"* ]]; }

# The usage lines are the synopsis: "Usage: zuro-run ..." and the indented forms after it.
awk 'NR == 1 && sub(/^Usage: /, "") { print; next }
     NR > 1 && /^ +zuro-run / { sub(/^ +/, ""); print; next }
     { exit }' "$work/help" >"$work/usage"
[ -s "$work/usage" ] || fail "--help has no usage line"
while IFS= read -r usage; do
    contains "$(section SYNOPSIS)" "$usage" || fail "SYNOPSIS lacks: $usage"
done <"$work/usage"

# Options: "  --name ARG   description" with the description continued on deeper-indented
# lines, up to the blank line that ends the list.
options_text=$(section OPTIONS)
awk '/^Options:$/ { inside = 1; next }
     inside && /^$/ { exit }
     inside && /^  --/ {
         if (option != "") print option "\t" text
         match($0, /^  --[a-z-]+( [A-Z]+)?/)
         option = substr($0, 3, RLENGTH - 2)
         text = substr($0, RLENGTH + 1)
         next }
     inside { text = text " " $0 }
     END { if (option != "") print option "\t" text }' "$work/help" >"$work/options"
[ -s "$work/options" ] || fail "found no options in --help"
while IFS=$'\t' read -r option text; do
    text=$(echo "$text" | tr -s ' ' | sed 's/^ //; s/ $//')
    contains "$options_text" "$option" || fail "OPTIONS lacks the option $option"
    contains "$options_text" "$option $text" ||
        fail "OPTIONS does not describe $option as --help does: $text"
done <"$work/options"

# Every option the page names is one that --help knows.
while read -r named; do
    grep -q "^$named"$'[ \t]' "$work/options" || fail "the page names $named, which --help does not know"
done < <(grep -o -- '--[a-z][a-z-]*' <<<"$flat" | sort -u)

# Exit statuses: "  N  meaning".
status_text=$(section "EXIT STATUS")
statuses=$(awk '/^Exit status:$/ { inside = 1; next } inside && /^ +[0-9]+ / { print }' "$work/help")
[ -n "$statuses" ] || fail "found no exit statuses in --help"
while read -r number meaning; do
    contains "$status_text" "$number $meaning" || fail "EXIT STATUS lacks: $number $meaning"
done <<<"$statuses"

# The prose of --help, sentence by sentence: the paragraphs between the usage and summary
# lines and the option list, and between the option list and the exit statuses.
awk '!started { started = ($0 == ""); next }
     /^Options:$/ { skip = 1; next }
     skip && /^$/ { skip = 0; next }
     /^Exit status:$/ { exit }
     !skip { print }' "$work/help" | tr -s ' \n' '  ' |
    sed 's/\([.]\) /\1\n/g' | sed '/^ *$/d; s/^ //; s/ $//' >"$work/sentences"
[ -s "$work/sentences" ] || fail "found no prose in --help"
while IFS= read -r sentence; do
    contains "$flat" "$sentence" || fail "the page lacks the sentence: $sentence"
done <"$work/sentences"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "zuro-run.1 agrees with zuro-run --help"
