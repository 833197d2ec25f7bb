#!/usr/bin/env bash
# The open and save dialogs stand on the editor's monitor, centred across it, with their
# top at a third of the height they leave free there, on two monitors side by side (one
# wide X screen split by xrandr, its one output given to the left one): first on the
# monitor the editor opens on, then on the other one, after the arrows have moved the
# editor there. They once stood centred on the editor.
#     file_dialog_place.sh [scaled]
# With "scaled" the windows are laid out at 1.5 times (QT_FONT_DPI=144), and the left
# monitor is wider, so that the editor opens on it.
#     file_dialog_place.sh mutter
# With "mutter" they are placed under GNOME's compositor (one monitor, 1280 x 1024), where
# the frame comes from mutter. Each dialog is placed with its frame, within 2 pixels, at
# every opening: the first once stood 8 or 9 pixels low, placed by its inner size.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sessions.sh"
command -v xrandr >/dev/null || fail "xrandr is missing; tools/setup-debian installs x11-xserver-utils"

# Window points of the layout, scaled as the windows are: numerator and denominator.
scale=(1 1)
environment=()
split=800 # where the right monitor begins
if [ "${1:-}" = scaled ]; then
    scale=(3 2)
    environment=(QT_FONT_DPI=144)
    split=1000
fi
scaled() { echo $(($1 * scale[0] / scale[1])); }
click_scaled() { click "$editor" "$(scaled "$1")" "$(scaled "$2")"; }

if [ "${1:-}" = mutter ]; then
    start_compositor mutter
    split=1280 # one monitor
    left="0 0 1280 1024"
else
    start_x 2000x1024
    # The left one is the primary monitor, where the editor's place is taken from.
    left="0 0 $split $((split == 800 ? 600 : 1024))"
    right="$split 0 $((2000 - split)) 1024"
    xrandr --setmonitor '*left' "$split/211x${left##* }/158+0+0" screen >/dev/null
    xrandr --setmonitor right "$((2000 - split))/317x1024/270+$split+0" none >/dev/null
    start_openbox
fi
start_zuro "${environment[@]}"
await_editor "$(scaled 488)" "$((249 * scale[0] / scale[1] + (scale[0] > scale[1])))"
source "$(dirname "$0")/moves.sh"

# frame DIALOG: "X Y WIDTH HEIGHT" of the dialog with the window manager's frame.
frame() {
    local x y w h left right top bottom
    read -r x y w h < <(geometry "$1")
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS |
        grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*$' | tr -d ,)
    echo $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))
}

near() { [ $(($1 > $2 ? $1 - $2 : $2 - $1)) -le "$3" ]; }

# check_dialog LABEL MONITOR_X MONITOR_Y MONITOR_WIDTH MONITOR_HEIGHT: the label's dialog
# at its place on that monitor with the window manager's frame, then closed with Escape.
check_dialog() {
    local label=$1 mx=$2 my=$3 mw=$4 mh=$5
    click_scaled ${label_at[$label]}
    await dialog 10 "the dialog of $label" other_window "$editor"
    wait_until 10 "the dialog of $label to hold the focus" has_focus "$dialog"
    # The dialog is placed again once the window manager has framed it, which a loaded
    # machine may take a while to do.
    local x y w h want_x want_y
    placed() {
        read -r x y w h < <(frame "$dialog")
        want_x=$((mx + (mw - w) / 2)) want_y=$((my + (mh - h) / 3))
        near "$x" "$want_x" 2 && near "$y" "$want_y" 2
    }
    local deadline=$((SECONDS + 10))
    until placed; do
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "the dialog of $label at $x,$y ($w x $h), expected about $want_x,$want_y on the monitor at $mx,$my"
        sleep 0.1
    done
    screenshot "dialog-$label"
    xdotool key Escape
    await_closed "$dialog" "the dialog of $label"
}

# The monitor under the editor's middle, as "X Y WIDTH HEIGHT".
editor_monitor() {
    local x w
    read -r x _ w _ < <(geometry "$editor")
    if [ $((x + w / 2)) -lt "$split" ]; then echo "$left"; else echo "$right"; fi
}

# check_both: both dialogs on the editor's monitor.
check_both() {
    local monitor
    read -r -a monitor < <(editor_monitor)
    check_dialog ОТКРЫТЬ "${monitor[@]}"
    check_dialog СОХРАНИТЬ "${monitor[@]}"
}

check_both
if [ "${1:-}" = mutter ]; then
    # At every opening, not only the first.
    check_both
    exit 0
fi
first=$(editor_monitor)
# Towards the other monitor, 30 pixels a step, until the editor's middle is over it.
if [ "${first%% *}" = 0 ]; then arrow=right step=30; else arrow=left step=-30; fi
click_scaled ${label_at[ДВИГАТЬ]}
wait_until 5 "the move panel" pixel_is "$editor" "$(scaled 30)" "$(scaled 230)" "#FFFF00"
read -r _ y _ < <(geometry "$editor")
while [ "$(editor_monitor)" = "$first" ]; do
    read -r x _ < <(geometry "$editor")
    [ "$x" -gt -400 ] && [ "$x" -lt 1600 ] || fail "the editor left both monitors at $x"
    click_scaled ${move_click[$arrow]}
    wait_until 5 "the editor to move $arrow" place_is "$editor" $((x + step)) "$y"
done
click_scaled ${move_click[check]}
wait_until 5 "the move panel to close" pixel_is "$editor" "$(scaled 30)" "$(scaled 230)" "#FF00FF"
check_both
