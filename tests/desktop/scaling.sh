#!/usr/bin/env bash
# With the display scaled twice (QT_SCALE_FACTOR=2) the layout doubles, while the program's
# own moves stay in screen pixels: an arrow moves the editor 30 of them, and the run window
# opens 50 right of and 50 above the editor.
source "$(dirname "$0")/lib.sh"

start_x 1920x1200
start_openbox
start_zuro QT_SCALE_FACTOR=2
await_editor 976 498
source "$(dirname "$0")/moves.sh"

check_moves 2
click "$editor" $((249 * 2)) $((123 * 2)) # the check mark
wait_until 5 "the move panel to close" pixel_is "$editor" 60 460 "#FF00FF"

read -r -a at <<<"${label_at[ЗАПУСК]}"
click "$editor" $((at[0] * 2)) $((at[1] * 2))
await_run_window 800 658
read -r ex ey _ < <(geometry "$editor")
await_place "$run" $((ex + 50)) $((ey - 50)) # the editor's +50, -50 in screen pixels
