#!/usr/bin/env bash
# A program typed into the editor runs with "ЗАПУСК": it prints, asks for a number that is
# typed into the entry field and given with "ДА", prints the answer, and the run window
# closes with a click on the output area. The entry field is 217 x 31 with a flat border
# of one pixel.
source "$(dirname "$0")/lib.sh"

start_x
start_openbox
start_zuro
await_editor

type_program "ПСТ ПРИВЕТ" "ЗАГ 6" "УМН 7" "ВЫВ" "ВВД ЧИСЛО?" "ПРИ 1" "ВЫВ"
click_label ЗАПУСК
await_run_window
read -r ex ey _ < <(geometry "$editor")
await_place "$run" $((ex + 50)) $((ey - 50)) # the editor's place +50, -50

# The input panel: fuchsia, with the white entry field at 80,168 of the panel (88,176 of
# the window), 217 wide.
wait_until 10 "the input panel" pixel_is "$run" 20 20 "#FF00FF"
screenshot input-panel
# check_entry_field WHEN: the field measured in the picture: the first run of pixels that
# are not the panel's below the caption, in a column right of the caption, then along its
# middle row.
check_entry_field() {
    local field_column field_row field_top= field_height=0 row=150 colour field_left field_width
    local top_two bottom_two left_two right_two border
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
    field_row=$(row_colours "$run" $((field_top + field_height / 2)) 60 320)
    field_left=$((60 + $(grep -n -v -m1 -x '#FF00FF' <<<"$field_row" | cut -d: -f1) - 1))
    field_width=$(grep -c -v -x '#FF00FF' <<<"$field_row")
    expect_equal "$1: the entry field's size" "217 x 31" "$field_width x $field_height"
    expect_equal "$1: the entry field's left (window coordinates)" 88 "$field_left"
    # A flat border: one line of the border's colour, then the field's own white, on every side.
    top_two=$(sed -n "$((field_top - 150 + 1)),$((field_top - 150 + 2))p" <<<"$field_column" | tr '\n' ' ')
    bottom_two=$(sed -n "$((field_top - 150 + field_height - 1)),$((field_top - 150 + field_height))p" \
        <<<"$field_column" | tr '\n' ' ')
    left_two=$(sed -n "$((field_left - 60 + 1)),$((field_left - 60 + 2))p" <<<"$field_row" | tr '\n' ' ')
    right_two=$(sed -n "$((field_left - 60 + field_width - 1)),$((field_left - 60 + field_width))p" \
        <<<"$field_row" | tr '\n' ' ')
    border=${top_two%% *}
    [ "$border" != "#FFFFFF" ] || fail "$1: the entry field has no border"
    expect_equal "$1: the entry field's top edge" "$border #FFFFFF " "$top_two"
    expect_equal "$1: the entry field's bottom edge" "#FFFFFF $border " "$bottom_two"
    expect_equal "$1: the entry field's left edge" "$border #FFFFFF " "$left_two"
    expect_equal "$1: the entry field's right edge" "#FFFFFF $border " "$right_two"
}
check_entry_field "before a click"

# The answer, typed into the field and given with "ДА" (at 176,208 of the panel).
click "$run" 150 190
check_entry_field "holding the focus"
type_text 41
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
