#!/usr/bin/env bash
# The help as a reader uses it with the keyboard: keys typed while it shows never reach the
# program behind it («ВЫВ» once became «ВЫВЖЖЖ»); End and Ctrl+Home scroll it; Shift with
# the arrows selects from the top of what shows and Ctrl+C copies; Escape closes it, and
# F1 reopens it where it was left. A section's number and Enter go to that section, Ctrl+F
# finds a text and F3 the next, and F1 opens the manual's page at the section being read.
source "$(dirname "$0")/lib.sh"

start_x
start_openbox
# The desktop's opener, which F1 over the help calls, writes down what it was given.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
start_zuro PATH="$work/bin:$PATH"
await_editor

help_text=$(iconv -f WINDOWS-1251 -t UTF-8 "$(dirname "$ZURO")/2.TXT" | tr -d '\r')

# The viewer's selection, copied with Ctrl+C, into $copied (a final line break kept).
copy_selection() {
    copy_marker="<nothing copied $RANDOM>"
    put_clipboard "$copy_marker"
    xdotool key ctrl+c
    wait_until 3 "Ctrl+C to copy the selection" clipboard_holds_copy
}
viewer_shown() { pixel_is "$editor" 20 236 "#00FF00"; }
viewer_closed() { pixel_is "$editor" 30 230 "#FF00FF"; }

type_program "ВЫВ"
click_label СПРАВКА
wait_until 5 "the help" viewer_shown
type_text "ЖЖЖ"
xdotool key Return BackSpace

xdotool key End shift+Down
copy_selection
[ -n "$copied" ] && [[ ${help_text: -3000} == *"$copied"* ]] ||
    fail "after End the selection «$copied» is not from the help's end"
xdotool key ctrl+Home shift+Down shift+Down
copy_selection
expect_equal "the selection from the help's top" "$(head -n 1 <<<"$help_text")

" "$copied"

xdotool key Page_Down Page_Down Page_Down shift+Down
copy_selection
left_at=$copied
[[ $help_text == *"$left_at"* ]] && [[ ${help_text:0:300} != *"$left_at"* ]] ||
    fail "three pages down the selection «$left_at» is not from further down the help"
xdotool key Escape
wait_until 5 "Escape to close the help" viewer_closed
xdotool key F1
wait_until 5 "F1 to open the help again" viewer_shown
copy_selection
expect_equal "the selection the help was left with" "$left_at" "$copied"
xdotool key Escape
wait_until 5 "Escape to close the help" viewer_closed

click "$editor" 200 140
copy_all
expect_equal "the program behind the help" "ВЫВ" "$copied"

# Section 5 in two keys and Enter, its heading then at the top.
click_label СПРАВКА
wait_until 5 "the help" viewer_shown
xdotool key 5 Return shift+End
copy_selection
expect_equal "the top after 5 and Enter" "$(grep -m 1 '^5\. ' <<<"$help_text")" "$copied"
xdotool key F1
wait_until 10 "F1 to open the manual's page" test -s "$work/opened"
[[ $(cat "$work/opened") == file://*manual.html#section-5 ]] ||
    fail "F1 opened «$(cat "$work/opened")», not the manual at section 5"

# Found with Ctrl+F, the selection is the text sought.
xdotool key ctrl+f
type_text "ШПАРГАЛКА"
xdotool key Return
xdotool key Escape
sleep 0.3
viewer_shown || fail "Escape in the find field closed the help"
copy_selection
expect_equal "the text found" "ШПАРГАЛКА" "$copied"
xdotool key Escape
wait_until 5 "Escape to close the help" viewer_closed
xdotool key ctrl+End # the program was left selected by Ctrl+A
type_text "ЗАГ 1"
copy_all
expect_equal "the program typed after the help" "ВЫВЗАГ 1" "$copied"
