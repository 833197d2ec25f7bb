#!/usr/bin/env bash
# A learner's keys at a real desktop: F5 in the editor starts the run, Space pauses it (the
# corner note shows), Right performs one tick, Left takes one back, F2 shows the machine
# view beside the window, "-" slows the run down, and a click on the output area still
# closes the window.
source "$(dirname "$0")/lib.sh"

start_x
start_openbox
start_zuro
await_editor

# Prints 1, 2, 3, ...: line 3 jumps back to line 1, whose "ПРИ" runs in the same step, so
# every second tick prints.
type_program "ПРИ 1" "ВЫВ" "ВВХ 2"
xdotool key F5
await_run_window
wait_until 10 "the run window to hold the focus" has_focus "$run"

# The whole output area's text into $output, read with Ctrl+A, Ctrl+C.
read_output() {
    copy_all
    output=$copied
}
line_count() { grep -c . <<<"$1" || true; }
printed_five() {
    read_output
    [ "$(line_count "$output")" -ge 5 ]
}

# However slowly a loaded machine delivers the ticks.
wait_until 60 "five printed lines" printed_five
xdotool key space
# The pause note: a black label in the upper right corner.
wait_until 5 "the pause note" pixel_is "$run" 370 15 "#000000"
screenshot paused
read_output
paused_output=$output
sleep 1
read_output
expect_equal "the output while paused" "$paused_output" "$output"

# Two ticks: one adds, one prints the next number.
last=${paused_output##*$'\n'}
xdotool key Right Right
read_output
expect_equal "the output after two steps" "$paused_output
$((last + 1))" "$output"
screenshot stepped

# Two steps back: the printed number goes again.
xdotool key Left Left
read_output
expect_equal "the output after two steps back" "$paused_output" "$output"

# F2: the machine view beside the run window, to its right; the keys stay with the run.
xdotool key F2
await view 10 "the machine view" window_titled "МАШИНА — ЗУРО"
view_right_of_run() {
    local rx rw vx
    read -r rx _ rw _ < <(geometry "$run")
    read -r vx _ < <(geometry "$view")
    [ "$vx" -gt $((rx + rw)) ]
}
wait_until 5 "the machine view right of the run window" view_right_of_run
wait_until 5 "the run window to keep the focus" has_focus "$run"
screenshot machine-view
xdotool key F2
wait_until 5 "the machine view to close" window_gone "$view"

# Five rungs slower, 64 -> 2 steps a second: a line a second at most.
xdotool key minus minus minus minus minus
screenshot slower
xdotool key space
wait_until 5 "the pause note to go" pixel_is "$run" 370 15 "#00FF00"
sleep 3
read_output
printed=$(($(line_count "$output") - $(line_count "$paused_output")))
[ "$printed" -le 4 ] || fail "at 2 steps a second the run printed $printed lines in 3 s"

click "$run" 100 100
wait_until 5 "the run window to close" window_gone "$run"
