#!/usr/bin/env bash
# "СОХРАНИТЬ" through the real Save dialog writes the editor's text in Windows-1251 with
# CR LF between lines and nothing added, under the name typed plus ".ZUR"; saved again over
# the same file, the file holds the new text, also where another name links to it; and the
# file opens back through the Open dialog as it was.
source "$(dirname "$0")/lib.sh"

start_x
start_openbox
start_zuro
await_editor

# save_as NAME: "СОХРАНИТЬ", the name typed over the name field's text, Enter.
save_as() {
    click_label СОХРАНИТЬ
    await dialog 10 "the Save dialog" other_window "$editor"
    wait_until 10 "the Save dialog to hold the focus" has_focus "$dialog"
    xdotool key ctrl+a
    type_text "$1"
    no_popup || xdotool key Escape # the completion list only
    wait_until 5 "the completion list to close" no_popup
    xdotool key Return
    await_closed "$dialog" "the Save dialog"
}

text=$'* УРОК 1\nЗАГ $1F\nПСТ Ёё№ да!\n\nВЫВ'
type_program "* УРОК 1" "ЗАГ \$1F" "ПСТ Ёё№ да!" "" "ВЫВ"
save_as урок
wait_until 5 "урок.ZUR" test -f "$files/урок.ZUR"
expect_file_bytes "$files/урок.ZUR" "$text"

# A name that has the suffix already gets it once more.
save_as копия.ZUR
wait_until 5 "копия.ZUR.ZUR" test -f "$files/копия.ZUR.ZUR"
expect_file_bytes "$files/копия.ZUR.ZUR" "$text"

# Saved again over urok.ZUR, which a second name links to.
ln "$files/урок.ZUR" "$files/link.ZUR"
type_program "ПСТ НОВЫЙ"
save_as урок
wait_until 5 "the new text in урок.ZUR" cmp -s "$files/урок.ZUR" <(cp1251 "ПСТ НОВЫЙ")
expect_file_bytes "$files/link.ZUR" "ПСТ НОВЫЙ"

# Opened back: the editor holds the text.
click_label СОЗДАТЬ
click_label ОТКРЫТЬ
await dialog 10 "the Open dialog" other_window "$editor"
wait_until 10 "the Open dialog to hold the focus" has_focus "$dialog"
xdotool key ctrl+a
type_text копия.ZUR.ZUR
no_popup || xdotool key Escape
wait_until 5 "the completion list to close" no_popup
xdotool key Return
await_closed "$dialog" "the Open dialog"
copy_all
expect_equal "the text opened" "$text" "$copied"
