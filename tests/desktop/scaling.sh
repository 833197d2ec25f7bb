#!/usr/bin/env bash
# With the display scaled twice (QT_SCALE_FACTOR=2) the layout doubles, while the program's
# own moves stay in screen pixels: an arrow moves the editor 30 of them, and the run window
# opens 50 right of and 50 above the editor.
# A label's click area is the device pixels drawn for it: "ЗАПУСК" (272, 48, 80 x 24, so
# device pixels 544 to 703 and 96 to 143) does nothing at 543 and runs at 703, 143; its
# click area was once a device pixel up and to the left.
#     scaling.sh [small]
# With "small" the screen is 1280 x 1024, where the editor at its place, 694, 520, would
# reach past the right edge: it opens where it fits whole, so ДВИГАТЬ and СОЗДАТЬ can be
# clicked.
source "$(dirname "$0")/lib.sh"

if [ "${1:-}" = small ]; then
    start_x 1280x1024
else
    start_x 1920x1200
fi
start_openbox
start_zuro QT_SCALE_FACTOR=2
await_editor 976 498
if [ "${1:-}" = small ]; then
    read -r ex ey _ < <(geometry "$editor")
    ((ex >= 0 && ey >= 0 && ex + 976 <= 1280 && ey + 498 <= 1024)) ||
        fail "the editor at $ex,$ey does not fit the screen"
    expect_equal "the editor's place" "304 520" "$ex $ey"
fi
source "$(dirname "$0")/moves.sh"

check_moves 2
click "$editor" $((249 * 2)) $((123 * 2)) # the check mark
wait_until 5 "the move panel to close" pixel_is "$editor" 60 460 "#FF00FF"

click "$editor" 543 120
sleep 1
if window_sized 800 658 >/dev/null; then
    fail "a click a device pixel left of ЗАПУСК opened the run window"
fi
click "$editor" 703 143
await_run_window 800 658
read -r ex ey _ < <(geometry "$editor")
await_place "$run" $((ex + 50)) $((ey - 50)) # the editor's +50, -50 in screen pixels
