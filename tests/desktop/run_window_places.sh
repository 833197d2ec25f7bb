#!/usr/bin/env bash
# Where the run window and the machine view stand, as a person sees it under openbox.
#   places[_1.5|_dpi144]  the run window opens exactly 50 screen pixels right of and above the
#                   editor at scale 1, 1.5 (QT_SCALE_FACTOR) or 144 dpi fonts ("dpi144"),
#                   and at the same place on every F5, also with the editor near the top
#                   of the screen or above it (y = 20, 0, -40), where it stands above the
#                   screen's top.
#   monitors        two monitors side by side on one screen: with the editor on the smaller
#                   right one, "МАШИНА" stands on that monitor, clear of the run window.
#   minimise[_gtk3] a minimise request on "МАШИНА" leaves every window on the screen, or
#                   minimises them all, to come back with the editor; F2 then hides the
#                   view; also with GTK's platform theme.
source "$(dirname "$0")/lib.sh"

mode=${1:-places}
editor_size="488 249"
run_size="400 329"

# start_f5: F5 in the editor, and the run window once it has taken its place.
start_f5() {
    take_focus "$editor"
    xdotool key F5
    # shellcheck disable=SC2086 # two numbers
    await_run_window $run_size
    wait_until 10 "the run window to hold the focus" has_focus "$run"
}
# Not within a double click's time of the click that closed the run before.
close_run() {
    sleep 0.5
    click "$run" 100 100
    wait_until 5 "the run window to close" window_gone "$run"
}

# no_overlap A B: the two windows' rectangles share no pixel.
no_overlap() {
    local ax ay aw ah bx by bw bh
    read -r ax ay aw ah < <(geometry "$1")
    read -r bx by bw bh < <(geometry "$2")
    ((ax + aw <= bx || bx + bw <= ax || ay + ah <= by || by + bh <= ay))
}

case $mode in
places | places_1.5 | places_dpi144)
    start_x 1280x1024
    start_openbox
    case $mode in
    places_1.5) start_zuro QT_SCALE_FACTOR=1.5 ;;
    places_dpi144) start_zuro QT_FONT_DPI=144 ;;
    *) start_zuro ;;
    esac
    if [ "$mode" != places ]; then # the layout scaled by 1.5
        editor_size="732 374"
        run_size="600 494"
    fi
    # shellcheck disable=SC2086 # two numbers
    await_editor $editor_size
    type_program "ПРИ 1" "ВВХ 1"
    for round in 1 2; do
        read -r ex ey _ < <(geometry "$editor")
        start_f5
        await_place "$run" $((ex + 50)) $((ey - 50))
        close_run
    done
    # Near the screen's top and above it: the run window stands 50 above the editor all
    # the same, above the top too, at the same place each time (it once stopped at 0).
    for top in 20 0 -40; do
        xdotool windowmove "$editor" 300 "$top"
        wait_until 5 "the editor at y = $top" place_is "$editor" 300 "$top"
        for round in 1 2 3; do
            start_f5
            await_place "$run" 350 $((top - 50))
            screenshot "editor-at-$top-$round"
            close_run
        done
    done
    ;;
monitors)
    start_x 2560x1024
    # A large left monitor and a smaller right one, as xrandr tells the desktop.
    xrandr --setmonitor LEFT 1600/400x1024/300+0+0 none
    xrandr --setmonitor RIGHT 960/240x1024/300+1600+0 none
    start_openbox
    start_zuro
    await_editor
    type_program "ПРИ 1" "ВВХ 1"
    # The run window amid the right monitor, with no room for the view on either side.
    xdotool windowmove "$editor" 1830 300
    wait_until 5 "the editor on the right monitor" place_is "$editor" 1830 300
    start_f5
    xdotool key F2
    await view 10 "the machine view" window_titled "МАШИНА — ЗУРО"
    sleep 0.5
    screenshot machine-view
    wait_until 5 "the machine view clear of the run window" no_overlap "$view" "$run"
    read -r vx vy vw vh < <(geometry "$view")
    ((vx >= 1600 && vx + vw <= 2560 && vy >= 0 && vy + vh <= 1024)) ||
        fail "the machine view at $vx,$vy ${vw}x$vh is not on the right monitor"
    wait_until 5 "the run window to keep the focus" has_focus "$run"
    close_run
    ;;
minimise | minimise_gtk3)
    start_x
    start_openbox
    if [ "$mode" = minimise_gtk3 ]; then
        start_zuro QT_QPA_PLATFORMTHEME=gtk3
    else
        start_zuro
    fi
    await_editor
    type_program "ПРИ 1" "ВВХ 1"
    start_f5
    xdotool key F2
    await view 10 "the machine view" window_titled "МАШИНА — ЗУРО"
    xdotool windowminimize "$view"
    sleep 0.5
    # Openbox minimises a window's owners with it, so the whole program goes, as when the
    # editor is minimised: then restoring the editor brings every window back.
    all_shown() { viewable "$editor" && viewable "$run" && viewable "$view"; }
    none_shown() { ! viewable "$editor" && ! viewable "$run" && ! viewable "$view"; }
    wait_until 5 "every window back on the screen, or all minimised together" \
        eval 'all_shown || none_shown'
    if none_shown; then
        xdotool windowactivate "$editor" 2>/dev/null || xdotool windowmap "$editor"
        wait_until 5 "every window back on the screen with the editor" all_shown
    fi
    case $(wm_state "$view") in
    *HIDDEN*) fail "the window manager holds the machine view minimised" ;;
    esac
    wait_until 5 "the run window to hold the focus again" has_focus "$run"
    xdotool key F2
    wait_until 5 "the machine view to close at the first F2" window_gone "$view"
    close_run
    ;;
*) fail "no such mode: $mode" ;;
esac
