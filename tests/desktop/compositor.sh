#!/usr/bin/env bash
# Under the compositors of GNOME (mutter) and KDE (kwin_wayland), headless with XWayland, as
# those desktops run ЗУРО (through X, as the platform choice makes it there): the editor
# opens at its place, the arrows move it, the run window opens 50 pixels right of and 50
# above the editor each time, and a program runs to its end message.
#     compositor.sh mutter|kwin
source "$(dirname "$0")/lib.sh"

compositor=${1:?mutter or kwin}
command -v dbus-daemon >/dev/null && command -v Xwayland >/dev/null ||
    fail "dbus and xwayland are needed; tools/setup-debian installs them"

# A session bus of the scenario's own, which both compositors want.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
started+=($!)
wait_until 10 "the session bus" test -s "$work/bus"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

# The compositor runs one program in its session: that program writes out its own id and
# the X display it was given, and waits until the scenario ends it.
cat >"$work/session.sh" <<'SESSION'
#!/bin/sh
printf '%s %s %s\n' "$$" "$DISPLAY" "${XAUTHORITY:-}" >"$1.tmp" && mv "$1.tmp" "$1"
exec sleep 600
SESSION
chmod +x "$work/session.sh"
socket=zuro-$scenario-$$
case $compositor in
mutter)
    command -v mutter >/dev/null || fail "mutter is needed; tools/setup-debian installs it"
    mutter --wayland --headless --virtual-monitor 1280x1024 \
        --wayland-display="$socket" -- "$work/session.sh" "$work/session" \
        >"$work/mutter.log" 2>&1 &
    ;;
kwin)
    kwin=$(command -v kwin_wayland) || fail "kwin_wayland is needed; tools/setup-debian installs kwin-wayland"
    # Debian gives kwin_wayland a file capability; where the capability is not allowed (a
    # container), a copy without it runs instead of failing to start.
    if ! capsh --has-b=cap_sys_resource 2>/dev/null; then
        cp "$kwin" "$work/kwin_wayland"
        kwin=$work/kwin_wayland
    fi
    "$kwin" --virtual --xwayland --socket "$socket" --width 1280 \
        --height 1024 --exit-with-session "$work/session.sh $work/session" \
        >"$work/kwin.log" 2>&1 &
    ;;
*) fail "no compositor $compositor" ;;
esac
started+=($!)
wait_until 30 "$compositor and its X server" test -s "$work/session"
read -r session DISPLAY XAUTHORITY <"$work/session"
started+=("$session")
export DISPLAY
if [ -n "$XAUTHORITY" ]; then export XAUTHORITY; else unset XAUTHORITY; fi
export XDG_SESSION_TYPE=wayland
wait_until 10 "the X server to answer" x_answers
wait_until 10 "$compositor to manage the X windows" wm_running
setxkbmap -layout ru,us

printf '%s\r\n' "ЗАГ 2" "УМН 21" "ВЫВ" | iconv -f UTF-8 -t WINDOWS-1251 >"$files/answer.ZUR"
zuro_arguments=(answer.ZUR)
start_zuro WAYLAND_DISPLAY="$socket"
await_editor
screenshot editor
await_place "$editor" 347 260

source "$(dirname "$0")/moves.sh"
check_moves 1
click "$editor" ${move_click[check]}
wait_until 5 "the move panel to close" pixel_is "$editor" 30 230 "#FF00FF"

for run_number in 1 2 3; do
    click_label ЗАПУСК
    await_run_window
    read -r ex ey _ < <(geometry "$editor")
    await_place "$run" $((ex + 50)) $((ey - 50))
    take_focus "$run"
    await_output
    expect_equal "the output of run $run_number" "42
$end_message" "$output"
    screenshot "run-$run_number"
    click "$run" 100 100
    wait_until 5 "the run window to close" window_gone "$run"
    take_focus "$editor"
done
