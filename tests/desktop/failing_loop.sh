#!/usr/bin/env bash
# A line that fails in a loop, «ЗАГ 1», «* НАЧАЛО», «ДЕЛ 0», «ВВХ 2», at the default pace:
# after OK on its box the run stays paused and no further box comes; Space goes on to the
# next failure, a click on the output area closes the run window, and so does Escape. The
# editor keeps its program throughout.
source "$(dirname "$0")/lib.sh"

start_x
start_openbox
start_zuro
await_editor

type_program "ЗАГ 1" "* НАЧАЛО" "ДЕЛ 0" "ВВХ 2"

# ok_on_the_box: the failure's box, and OK on it.
ok_on_the_box() {
    await box 10 "the error box of the failing step" other_window "$editor" "$run"
    expect_equal "the box's title" ЗУРО "$(xdotool getwindowname "$box")"
    local box_width box_height
    read -r _ _ box_width box_height < <(geometry "$box")
    click "$box" $((box_width - 51)) $((box_height - 24))
    wait_until 5 "the error box to close" window_gone "$box"
    wait_until 5 "the run window to hold the focus" has_focus "$run"
}
# no_further_box: a second goes by, paused, with no box.
no_further_box() {
    sleep 1
    if other_window "$editor" "$run" >/dev/null; then
        screenshot second-box
        fail "another box opened after OK: the run did not stay paused"
    fi
    # The pause note: a black label in the upper right corner.
    pixel_is "$run" 370 15 "#000000" || fail "no pause note after the box"
}

start_run() {
    take_focus "$editor"
    xdotool key F5
    await_run_window
}

start_run
ok_on_the_box
no_further_box
screenshot paused-after-the-box
xdotool key space
ok_on_the_box
no_further_box
sleep 0.5 # not within a double click's time of OK
click "$run" 100 100
wait_until 5 "a click on the output area to close the run window" window_gone "$run"

start_run
ok_on_the_box
no_further_box
xdotool key Escape
wait_until 5 "Escape to close the run window" window_gone "$run"
zuro_running || fail "the editor ended"

start_run
ok_on_the_box
xdotool key Escape
wait_until 5 "Escape to close the run window" window_gone "$run"
