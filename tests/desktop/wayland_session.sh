# Sourced by the scenarios that run under a Wayland compositor, after lib.sh.
#
# start_compositor mutter|kwin: GNOME's or KDE's compositor, headless with XWayland, with a
# session bus of the scenario's own; DISPLAY names its X server, and WAYLAND_DISPLAY for the
# editor is in $socket.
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
}
