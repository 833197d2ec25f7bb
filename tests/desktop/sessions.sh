# Desktops beyond openbox on Xvfb, for the scenarios that source lib.sh: each exports the
# DISPLAY the editor is to use, with its servers in the scenario's `started`.

# start_compositor mutter|kwin: GNOME's or KDE's compositor, headless, with XWayland, as
# those desktops run ЗУРО (through X, as the platform choice makes it there). Its Wayland
# socket is in $wayland_socket.
start_compositor() {
    local compositor=$1
    command -v dbus-daemon >/dev/null && command -v Xwayland >/dev/null ||
        fail "dbus and xwayland are needed; tools/setup-debian installs them"

    # A session bus of the scenario's own, which both compositors want.
    dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
    started+=($!)
    wait_until 10 "the session bus" test -s "$work/bus"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS

    # The compositor runs one program in its session: that program writes out its own id
    # and the X display it was given, and waits until the scenario ends it.
    cat >"$work/session.sh" <<'SESSION'
#!/bin/sh
printf '%s %s %s\n' "$$" "$DISPLAY" "${XAUTHORITY:-}" >"$1.tmp" && mv "$1.tmp" "$1"
exec sleep 600
SESSION
    chmod +x "$work/session.sh"
    wayland_socket=zuro-$scenario-$$
    case $compositor in
    mutter)
        command -v mutter >/dev/null || fail "mutter is needed; tools/setup-debian installs it"
        mutter --wayland --headless --virtual-monitor 1280x1024 \
            --wayland-display="$wayland_socket" -- "$work/session.sh" "$work/session" \
            >"$work/mutter.log" 2>&1 &
        ;;
    kwin)
        local kwin
        kwin=$(command -v kwin_wayland) ||
            fail "kwin_wayland is needed; tools/setup-debian installs kwin-wayland"
        # Debian gives kwin_wayland a file capability; where the capability is not allowed
        # (a container), a copy without it runs instead of failing to start.
        if ! capsh --has-b=cap_sys_resource 2>/dev/null; then
            cp "$kwin" "$work/kwin_wayland"
            kwin=$work/kwin_wayland
        fi
        "$kwin" --virtual --xwayland --socket "$wayland_socket" --width 1280 \
            --height 1024 --exit-with-session "$work/session.sh $work/session" \
            >"$work/kwin.log" 2>&1 &
        ;;
    *) fail "no compositor $compositor" ;;
    esac
    started+=($!)
    wait_until 30 "$compositor and its X server" test -s "$work/session"
    local session
    read -r session DISPLAY XAUTHORITY <"$work/session"
    started+=("$session")
    export DISPLAY
    if [ -n "$XAUTHORITY" ]; then export XAUTHORITY; else unset XAUTHORITY; fi
    export XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=$wayland_socket
    wait_until 10 "the X server to answer" x_answers
    wait_until 10 "$compositor to manage the X windows" wm_running
    setxkbmap -layout ru,us
}

# start_weston: weston on its X11 backend in an X server of the scenario's own (so that it
# has a keyboard and a pointer), with XWayland, whose display becomes DISPLAY.
start_weston() {
    command -v weston >/dev/null && command -v Xwayland >/dev/null ||
        fail "weston and xwayland are needed; tools/setup-debian installs them"
    start_x
    wayland_socket=zuro-$scenario-$$
    weston --backend=x11-backend.so --xwayland --socket="$wayland_socket" \
        --width=1280 --height=800 --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
    started+=($!)
    xwayland_display() {
        grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" | grep -o ':[0-9]*'
    }
    local host=$DISPLAY x_display
    await x_display 20 "weston and its X server" xwayland_display
    # Keys go to weston's window on the outer X server, and weston passes them on.
    weston_host=$host
    export DISPLAY=$x_display XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=$wayland_socket
    wait_until 10 "the X server to answer" x_answers
}
