#!/usr/bin/env bash
# A program typed into the editor runs with "ЗАПУСК": it prints, asks for a number that is
# typed into the entry field and given with "ДА", prints the answer, and the run window
# closes with a click on the output area. The entry field is the desktop's own, 217 x 33,
# with a border, and its text reads against its background: on the default light palette,
# and with "dark" on GTK's dark Adwaita theme.
source "$(dirname "$0")/lib.sh"

theme=${1:-light}
start_x
start_openbox
if [ "$theme" = dark ]; then
    start_zuro QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
else
    start_zuro
fi
await_editor

type_program "ПСТ ПРИВЕТ" "ЗАГ 6" "УМН 7" "ВЫВ" "ВВД ЧИСЛО?" "ПРИ 1" "ВЫВ"
click_label ЗАПУСК
await_run_window
read -r ex ey _ < <(geometry "$editor")
await_place "$run" $((ex + 50)) $((ey - 50)) # the editor's place +50, -50

# luminance #RRGGBB: 0 (black) to 255 (white).
luminance() {
    local hex=${1#\#}
    echo $(((299 * 16#${hex:0:2} + 587 * 16#${hex:2:2} + 114 * 16#${hex:4:2}) / 1000))
}

# The input panel: fuchsia, with the entry field at 80,168 of the panel (88,176 of the
# window), 217 wide.
wait_until 10 "the input panel" pixel_is "$run" 20 20 "#FF00FF"
screenshot input-panel
# check_entry_field WHEN: the field measured in the picture: the first run of pixels that
# are not the panel's below the caption, in a column right of the caption, then along its
# middle row; its background, right of any text, is the theme's, and a border sets it off.
check_entry_field() {
    local field_column row=150 colour field_left field_width
    field_top= field_height=0
    field_column=$(column_colours "$run" 280 150 230) # right of the caption
    while read -r colour; do
        if [ "$colour" != "#FF00FF" ]; then
            [ -n "$field_top" ] || field_top=$row
            field_height=$((field_height + 1))
        elif [ -n "$field_top" ]; then
            break
        fi
        row=$((row + 1))
    done <<<"$field_column"
    [ -n "$field_top" ] || fail "$1: no entry field on the input panel"
    expect_equal "$1: the entry field's top (window coordinates)" 176 "$field_top"
    field_middle=$((field_top + field_height / 2))
    field_row=$(row_colours "$run" "$field_middle" 60 320)
    field_left=$((60 + $(grep -n -v -m1 -x '#FF00FF' <<<"$field_row" | cut -d: -f1) - 1))
    field_width=$(grep -c -v -x '#FF00FF' <<<"$field_row")
    expect_equal "$1: the entry field's size" "217 x 33" "$field_width x $field_height"
    expect_equal "$1: the entry field's left (window coordinates)" 88 "$field_left"
    background=$(client_pixel "$run" $((field_left + field_width - 10)) "$field_middle")
    local brightness
    brightness=$(luminance "$background")
    if [ "$theme" = dark ]; then
        ((brightness < 100)) || fail "$1: the entry field's background $background is not dark"
    else
        ((brightness > 200)) || fail "$1: the entry field's background $background is not light"
    fi
    [ "$(client_pixel "$run" "$field_left" "$field_middle")" != "$background" ] ||
        fail "$1: the entry field has no border"
}
# check_entry_text: the typed answer stands out from the field's background.
check_entry_text() {
    local colour contrast most=0 back
    back=$(luminance "$background")
    while read -r colour; do
        contrast=$(($(luminance "$colour") - back))
        contrast=${contrast#-}
        ((contrast > most)) && most=$contrast
    done < <(row_colours "$run" "$field_middle" 94 140)
    ((most >= 120)) || fail "the answer's text differs from its background by only $most of 255"
}
check_entry_field "before a click"

# The answer, typed into the field and given with "ДА" (at 176,208 of the panel).
click "$run" 150 190
check_entry_field "holding the focus"
type_text 41
sleep 0.3
screenshot answer-typed
check_entry_text
click "$run" 194 226
wait_until 10 "the input panel to close" pixel_is "$run" 20 20 "#00FF00"
xdotool key Tab
await_output
expect_equal "the output" "ПРИВЕТ
42
42
$end_message" "$output"

# A click on the output area closes the run window; the editor takes the clicks again.
click "$run" 100 100
wait_until 5 "the run window to close" window_gone "$run"
click_label ЗАПУСК
await_run_window
