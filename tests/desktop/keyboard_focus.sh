#!/usr/bin/env bash
# The keyboard is never lost, as a pupil who never clicks into the text sees it: the
# editor's text has it at start, and again after the help, a file dialog, an error box and
# the run window close; after a failing step's box Space goes on with the run; the run
# window keeps it while "МАШИНА" shows, and F2 hides the view again.
#     keyboard_focus.sh openbox|bare|weston|mutter|sway
# "bare" is an X server with no window manager, where nothing gives a window the keyboard
# and the focus once fell to the root window after a dialog; weston runs on its X11
# backend inside the X server, so that it has a keyboard, with the editor on its XWayland.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sessions.sh"

mode=${1:-openbox}
case $mode in
openbox)
    start_x
    start_openbox
    ;;
bare) start_x ;;
weston) start_weston ;;
mutter) start_compositor mutter ;;
sway) start_sway ;;
*) fail "no such mode: $mode" ;;
esac

# The pointer stays off the windows, so that no keyboard follows it.
xdotool mousemove 0 0 2>/dev/null || true

# focus_is WINDOW WHAT: the window holds the keyboard within a few seconds.
focus_is() {
    wait_until 10 "$2 to hold the keyboard (it is with $(xdotool getwindowfocus 2>/dev/null))" \
        has_focus "$1"
}

# A program whose step 2 fails, then prints.
cp1251 "ПСТ НАЧАЛО
ДЕЛ 0
ПСТ ДАЛЬШЕ" >"$files/fails.ZUR"
zuro_arguments=(fails.ZUR)
start_zuro
await editor 20 "the editor window" window_sized 488 249
setxkbmap -layout ru,us
focus_is "$editor" "the editor at start"
# Typed at once, at the start of the text.
xdotool key ctrl+End
type_text "*"
screenshot start

xdotool key F1
wait_until 5 "the help" pixel_is "$editor" 20 236 "#00FF00"
xdotool key Escape
wait_until 5 "the help to close" pixel_is "$editor" 20 236 "#FF00FF"
focus_is "$editor" "the editor after the help"
type_text "1"

xdotool key ctrl+o
await dialog 10 "the open dialog" other_window "$editor"
focus_is "$dialog" "the open dialog"
xdotool key Escape
wait_until 10 "the open dialog to close" window_gone "$dialog"
focus_is "$editor" "the editor after the open dialog"
type_text "2"

# A file that is not there: the error box.
xdotool key ctrl+o
await dialog 10 "the open dialog" other_window "$editor"
focus_is "$dialog" "the open dialog"
type_text "missing.ZUR"
xdotool key Return
await box 10 "the error box" other_window "$editor"
focus_is "$box" "the error box"
screenshot error-box
xdotool key Return
wait_until 10 "the error box to close" window_gone "$box"
focus_is "$editor" "the editor after the error box"
type_text "3"

# The text typed after each closing, all of it there.
copy_all
expect_equal "the program typed after each closing" "ПСТ НАЧАЛО
ДЕЛ 0
ПСТ ДАЛЬШЕ*123" "$copied"
xdotool key ctrl+End BackSpace BackSpace BackSpace BackSpace

xdotool key F5
await_run_window
await box 10 "the failing step's box" other_window "$editor" "$run"
focus_is "$box" "the failing step's box"
xdotool key Return
wait_until 10 "the failing step's box to close" window_gone "$box"
focus_is "$run" "the run window after the box"
xdotool key space
await_output
expect_equal "the output after Space" "НАЧАЛО
ДАЛЬШЕ
$end_message" "$output"

xdotool key F2
await view 10 "the machine view" window_titled "МАШИНА — ЗУРО"
sleep 0.5
screenshot machine-view
focus_is "$run" "the run window beside the machine view"
xdotool key F2
wait_until 5 "the machine view to hide at the first F2" window_gone "$view"
xdotool key Escape
wait_until 10 "the run window to close" window_gone "$run"
focus_is "$editor" "the editor after the run"
type_text "4"
copy_all
expect_equal "the program after the run" "ПСТ НАЧАЛО
ДЕЛ 0
ПСТ ДАЛЬШЕ4" "$copied"
