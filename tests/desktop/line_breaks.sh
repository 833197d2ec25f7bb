#!/usr/bin/env bash
# Every break the editor shows between two lines is a line break of the program: one
# typed with Shift+Enter, and a pasted line or paragraph separator (U+2028, U+2029), run
# as lines of their own and saved as CR LF.
source "$(dirname "$0")/lib.sh"

start_x
start_openbox
start_zuro
await_editor

# run_and_save CASE OUTPUT BYTES: the editor's program prints the output, and "СОХРАНИТЬ"
# as "saved" writes the bytes.
run_and_save() {
    click_label ЗАПУСК
    await_run_window
    await_output
    expect_equal "$1: the output" "$2
$end_message" "$output"
    click "$run" 100 100
    wait_until 5 "the run window to close" window_gone "$run"
    click_label СОХРАНИТЬ
    await dialog 10 "the Save dialog" other_window "$editor"
    wait_until 10 "the Save dialog to hold the focus" has_focus "$dialog"
    rm -f "$files/saved.ZUR"
    xdotool key ctrl+a
    type_text saved
    xdotool key Return
    await_closed "$dialog" "the Save dialog"
    wait_until 5 "the saved file" test -f "$files/saved.ZUR"
    expect_file_bytes "$files/saved.ZUR" "$3"
}

type_program "ЗАГ 7"
xdotool key shift+Return
type_text "ВЫВ"
xdotool key shift+KP_Enter
type_text "ПСТ КОНЕЦ"
run_and_save "Shift+Enter" $'7\nКОНЕЦ' $'ЗАГ 7\nВЫВ\nПСТ КОНЕЦ'

type_program ""
put_clipboard $'ЗАГ 3\u2028ВЫВ\u2029ПСТ А\u2028\u2029ПСТ Б'
xdotool key ctrl+v
run_and_save "pasted separators" $'3\nА\nБ' $'ЗАГ 3\nВЫВ\nПСТ А\n\nПСТ Б'
