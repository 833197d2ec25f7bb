#!/usr/bin/env bash
# "ДВИГАТЬ" shows the move panel; each arrow moves the editor 30 pixels its way, and the
# check mark hides the panel again.
source "$(dirname "$0")/lib.sh"

start_x
start_openbox
start_zuro
await_editor
source "$(dirname "$0")/moves.sh"

await_place "$editor" 347 260
check_moves 1
click "$editor" ${move_click[check]}
wait_until 5 "the move panel to close" pixel_is "$editor" 30 230 "#FF00FF"
