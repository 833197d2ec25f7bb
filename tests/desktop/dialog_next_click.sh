#!/usr/bin/env bash
# After a file dialog closes, however it ended, the next click on the editor acts: one
# click on "ЗАПУСК" opens the run window. A name typed so that the name field's completion
# list shows, then Enter, is the case where the hidden list used to keep the mouse. The
# file opened is the file the editor then holds, and the file saved holds the editor's
# text. Under openbox, or with no window manager at all (with the argument no-wm).
source "$(dirname "$0")/lib.sh"

start_x
[ "${1:-}" = no-wm ] || start_openbox
cp1251 $'ЗАГ 5\nВЫВ\n' >"$files/prog.ZUR"
start_zuro
await_editor

# open_dialog LABEL: the dialog that the label opens, holding the focus, in $dialog.
open_dialog() {
    click_label "$1"
    await dialog 10 "the dialog of $1" other_window "$editor"
    take_focus "$dialog"
}

# type_name_with_completion NAME: the name typed into the dialog's name field, and its
# completion list showing.
type_name_with_completion() {
    type_text "$1"
    await popup 5 "the completion list of the name field" popup_window
}

# next_click_acts CASE: the dialog has closed; one click on "ЗАПУСК" opens the run window,
# which a click on its output area closes again.
next_click_acts() {
    await_closed "$dialog" "the dialog ($1)"
    click_label ЗАПУСК
    await run 5 "the run window after one click on ЗАПУСК, $1" window_sized 400 329
    await_output
    click "$run" 100 100
    await_closed "$run" "the run window"
}

open_dialog ОТКРЫТЬ
type_name_with_completion prog.ZUR
xdotool key Return
next_click_acts "Open accepted with Enter while the completion list showed"
expect_equal "the output of the program opened" $'5\n'"$end_message" "$output"
copy_all
expect_equal "the text opened" $'ЗАГ 5\nВЫВ\n' "$copied"

open_dialog СОХРАНИТЬ
type_name_with_completion prog
xdotool key Return
next_click_acts "Save accepted with Enter while the completion list showed"
# "СОХРАНИТЬ" adds ".ZUR" to the name chosen.
expect_file_bytes "$files/prog.ZUR" $'ЗАГ 5\nВЫВ\n'

# The dialog's own "Open" button, at the right of the name field. Escape closes the
# completion list first, which would take the click on the button for itself.
open_dialog ОТКРЫТЬ
type_name_with_completion prog.ZUR
xdotool key Escape
wait_until 5 "the completion list to close" no_popup
read -r _ _ dialog_width dialog_height < <(geometry "$dialog")
click "$dialog" $((dialog_width - 52)) $((dialog_height - 54))
next_click_acts "Open accepted with its button"

open_dialog ОТКРЫТЬ
type_name_with_completion prog.Z
xdotool key Escape
wait_until 5 "the completion list to close" no_popup
xdotool key Escape
next_click_acts "Open cancelled with Escape"

open_dialog СОХРАНИТЬ
xdotool key Escape
next_click_acts "Save cancelled with Escape"
