#!/usr/bin/env bash
# The help as a reader uses it with the keyboard: keys typed while it shows never reach the
# program behind it («ВЫВ» once became «ВЫВЖЖЖ»); End and Ctrl+Home scroll it; Shift with
# the arrows selects from the top of what shows and Ctrl+C copies; Escape closes it, and
# F1 reopens it where it was left.
source "$(dirname "$0")/lib.sh"

start_x
start_openbox
start_zuro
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
