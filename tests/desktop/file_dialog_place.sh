#!/usr/bin/env bash
# The open and save dialogs stand on the editor's monitor, centred across it, with their
# top at a third of the height they leave free there, on two monitors side by side (one
# wide X screen split by xrandr, its one output given to the left one): first with the
# editor on the small left monitor, then moved by the arrows onto the tall right one. They
# once stood centred on the editor.
source "$(dirname "$0")/lib.sh"
command -v xrandr >/dev/null || fail "xrandr is missing; tools/setup-debian installs x11-xserver-utils"

start_x 2000x1024
xrandr --setmonitor left 800/211x600/158+0+0 screen >/dev/null
xrandr --setmonitor right 1200/317x1024/270+800+0 none >/dev/null
start_openbox
start_zuro
await_editor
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
# at its place on that monitor (within the window manager's frame, which the dialog cannot
# know before it first shows), then closed with Escape.
check_dialog() {
    local label=$1 mx=$2 my=$3 mw=$4 mh=$5
    click_label "$label"
    await dialog 10 "the dialog of $label" other_window "$editor"
    wait_until 10 "the dialog of $label to hold the focus" has_focus "$dialog"
    sleep 0.3 # the window manager has framed it
    screenshot "dialog-$label"
    local x y w h
    read -r x y w h < <(frame "$dialog")
    local want_x=$((mx + (mw - w) / 2)) want_y=$((my + (mh - h) / 3))
    near "$x" "$want_x" 8 && near "$y" "$want_y" 12 ||
        fail "the dialog of $label at $x,$y ($w x $h), expected about $want_x,$want_y on the monitor at $mx,$my"
    xdotool key Escape
    await_closed "$dialog" "the dialog of $label"
}

await_place "$editor" 347 260
check_dialog ОТКРЫТЬ 0 0 800 600
check_dialog СОХРАНИТЬ 0 0 800 600

# Ten steps right: the editor's middle at 891, on the right monitor.
click_label ДВИГАТЬ
wait_until 5 "the move panel" pixel_is "$editor" 30 230 "#FFFF00"
for _ in 1 2 3 4 5 6 7 8 9 10; do
    read -r x _ < <(geometry "$editor")
    click "$editor" ${move_click[right]}
    wait_until 5 "the editor to move right" place_is "$editor" $((x + 30)) 260
done
click "$editor" ${move_click[check]}
wait_until 5 "the move panel to close" pixel_is "$editor" 30 230 "#FF00FF"
check_dialog СОХРАНИТЬ 800 0 1200 1024
check_dialog ОТКРЫТЬ 800 0 1200 1024
