#!/usr/bin/env bash
# Under the compositors of GNOME (mutter) and KDE (kwin_wayland), headless with XWayland, as
# those desktops run ЗУРО (through X, as the platform choice makes it there): the editor
# opens at its place, the arrows move it, the run window opens 50 pixels right of and 50
# above the editor each time, and a program runs to its end message; minimising the
# editor takes the run window and "МАШИНА" with it, and restoring it brings them back
# (mutter minimises nothing while the run window is open).
#     compositor.sh mutter|kwin
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sessions.sh"

compositor=${1:?mutter or kwin}
start_compositor "$compositor"

printf '%s\r\n' "ЗАГ 2" "УМН 21" "ВЫВ" | iconv -f UTF-8 -t WINDOWS-1251 >"$files/answer.ZUR"
zuro_arguments=(answer.ZUR)
start_zuro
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

# Minimised with the editor, the run window and the machine view go with it; kwin once left
# the run window on the screen. Mutter minimises no window with a modal window over it, so
# there all three stay.
type_program "ПРИ 1" "ВВХ 1"
click_label ЗАПУСК
await_run_window
take_focus "$run"
xdotool key F2
await view 10 "the machine view" window_titled "МАШИНА — ЗУРО"
all_shown() { viewable "$editor" && viewable "$run" && viewable "$view"; }
xdotool windowminimize "$editor"
if [ "$compositor" = mutter ]; then
    sleep 2
    all_shown || fail "mutter minimised some of the windows: the editor, the run window and the view are not all shown"
else
    wait_until 10 "the run window and the machine view to go with the editor" \
        eval '! viewable "$editor" && ! viewable "$run" && ! viewable "$view"'
    screenshot minimised
    xdotool windowactivate "$editor" 2>/dev/null || xdotool windowmap "$editor"
    wait_until 10 "the run window and the machine view to come back with the editor" all_shown
fi
wait_until 10 "the run window to hold the keyboard" has_focus "$run"
xdotool key F2
wait_until 5 "the machine view to hide at the first F2" window_gone "$view"
