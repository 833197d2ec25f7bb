#!/usr/bin/env bash
# "СПРАВКА" and "О ПРОГРАММЕ" show their texts whole in the viewer, which a click hides;
# "ЗАКРЫТЬ" then ends the program.
source "$(dirname "$0")/lib.sh"

start_x
start_openbox
start_zuro
await_editor

for entry in "СПРАВКА 2.TXT" "О ПРОГРАММЕ 1.TXT"; do
    text_file=${entry##* }
    label=${entry% *}
    click "$editor" 200 140 # the focus in the editor's text
    click_label "$label"
    wait_until 5 "the viewer of $label" pixel_is "$editor" 20 236 "#00FF00"
    take_focus "$editor" # the viewer holds the window's focus as it shows
    copy_all
    expected=$(iconv -f WINDOWS-1251 -t UTF-8 "$(dirname "$ZURO")/$text_file" | tr -d '\r' && echo .)
    [ "$copied" = "${expected%.}" ] ||
        fail "$label: the viewer shows «${copied:0:200}…», not the text of $text_file"
    click "$editor" 200 150
    wait_until 5 "the viewer of $label to close" pixel_is "$editor" 30 230 "#FF00FF"
done

click_label ЗАКРЫТЬ
wait_until 5 "the program to end" eval '! zuro_running'
status=0
wait "$zuro_pid" || status=$?
expect_equal "the program's exit status" 0 "$status"
