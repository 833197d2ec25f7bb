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

# start_sway: sway (wlroots), headless, with XWayland. It refuses to run as root, so it runs
# as nobody, from a folder of its own that nobody may read.
start_sway() {
    command -v sway >/dev/null && command -v Xwayland >/dev/null ||
        fail "sway and xwayland are needed; tools/setup-debian installs them"
    local home=$work/sway
    mkdir -p "$home/runtime"
    chmod 755 "$work" "$home"
    # The session lets the scenario's user, root, in to sway's X server.
    cat >"$home/session.sh" <<'SESSION'
#!/bin/sh
xhost "+si:localuser:$2" >/dev/null
printf '%s\n' "$DISPLAY" >"$1.tmp" && mv "$1.tmp" "$1"
SESSION
    chmod 755 "$home/session.sh"
    printf 'xwayland enable\nexec %s %s %s\n' "$home/session.sh" "$home/display" "$(id -un)" \
        >"$home/config"
    chown -R nobody "$home"
    chmod 700 "$home/runtime"
    if [ "$(id -u)" = 0 ]; then
        runuser -u nobody -- env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
            WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 sway -c "$home/config" \
            >"$work/sway.log" 2>&1 &
    else
        env XDG_RUNTIME_DIR="$home/runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
            sway -c "$home/config" >"$work/sway.log" 2>&1 &
    fi
    started+=($!)
    wait_until 30 "sway and its X server" test -s "$home/display"
    DISPLAY=$(cat "$home/display")
    export DISPLAY XDG_SESSION_TYPE=wayland
    unset XAUTHORITY
    wait_until 10 "the X server to answer" x_answers
}
