#!/usr/bin/env bash
# On a Wayland desktop with XWayland (weston, headless, with --xwayland): with both
# WAYLAND_DISPLAY and DISPLAY set and no platform chosen, the editor runs through X, so it
# lands at its place, 347,260, and "ЗАПУСК" opens the run window. (Weston's X window
# manager takes a window's own place only for a main window as it first shows: it places
# the run window itself and ignores later moves, so the arrows cannot move the editor
# there.) A platform the user chose is kept, and with no X server at all the editor still
# runs, on Wayland.
source "$(dirname "$0")/lib.sh"

command -v weston >/dev/null && command -v Xwayland >/dev/null && [ -x /usr/bin/python3 ] &&
    /usr/bin/python3 -c 'import Xlib' 2>/dev/null ||
    fail "weston, xwayland and python3-xlib are needed; tools/setup-debian installs them"

# The compositor's pointer cannot be moved from outside, so clicks are sent to the window.
click() {
    /usr/bin/python3 "$(dirname "$0")/click.py" "$1" "$2" "$3"
}

wayland_socket=zuro-$scenario-$$
weston --backend=headless-backend.so --xwayland --socket="$wayland_socket" \
    --width=1280 --height=800 --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
started+=($!)
xwayland_display() { grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" | grep -o ':[0-9]*'; }
await x_display 20 "weston and its X server" xwayland_display
export DISPLAY=$x_display
export XDG_SESSION_TYPE=wayland

# The editor showed a Wayland window titled ЗУРО (its protocol log says so).
wayland_window_shown() {
    grep -q 'xdg_toplevel@[0-9]*\.set_title("ЗУРО")' "$work/zuro.log"
}

# No platform chosen: X.
start_zuro WAYLAND_DISPLAY="$wayland_socket" WAYLAND_DEBUG=client
await editor 15 "the editor on the X server" window_sized 488 249
await_place "$editor" 347 260
click_label ЗАПУСК
await_run_window
click "$run" 100 100
wait_until 5 "the run window to close" window_gone "$run"
kill "$zuro_pid"
wait "$zuro_pid" 2>/dev/null || true
wayland_window_shown && fail "the editor also opened a Wayland window"

# The user's choice of Wayland is kept, also with an X server there.
start_zuro WAYLAND_DISPLAY="$wayland_socket" WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland
wait_until 15 "the editor's Wayland window" wayland_window_shown
[ -z "$(zuro_windows)" ] || fail "with QT_QPA_PLATFORM=wayland the editor opened X windows"
zuro_running || fail "the editor ended on Wayland"
kill "$zuro_pid"
wait "$zuro_pid" 2>/dev/null || true

# Only Wayland: the editor runs there.
unset DISPLAY
start_zuro WAYLAND_DISPLAY="$wayland_socket" WAYLAND_DEBUG=client
wait_until 15 "the editor's Wayland window" wayland_window_shown
sleep 1
zuro_running || fail "the editor ended with only Wayland there"
