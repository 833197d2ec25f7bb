#!/usr/bin/env bash
# F6 as a pupil uses it, under openbox or a Wayland compositor (mutter, kwin) with XWayland:
# the first F6 asks for the task, chosen as a task file through the file dialog; the
# ПРОВЕРКА window opens beside the editor with one case failed; Enter replays that case,
# its answer typed into the panel, and Left walks the run back to the line that asked.
# Then a task whose cases loop for their whole time limit: the editor takes keys while the
# check runs, and closing it then ends the program at once.
#     check_task.sh [openbox|mutter|kwin]
source "$(dirname "$0")/lib.sh"

desktop=${1:-openbox}
environment=()
if [ "$desktop" = openbox ]; then
    start_x
    start_openbox
else
    source "$(dirname "$0")/sessions.sh"
    start_compositor "$desktop"
    environment=(WAYLAND_DISPLAY="$wayland_socket")
fi
cp "$(dirname "$0")/../tasks/1.1.toml" "$files/doubling.toml"
{
    printf 'title = "Долгая"\nsteps = 1000000000000\nseconds = 5\n'
    for i in $(seq 1 30); do printf '[[case]]\nname = "круг %s"\noutput = ["1"]\n' "$i"; done
} >"$files/endless.toml"
start_zuro "${environment[@]}"
await_editor

type_program "ВВД ЧИСЛО?" "ПРИ 2" "ВЫВ"
check_window() { window_titled "ПРОВЕРКА — ЗУРО"; }

# choose_task FILE: the chooser's last row opens the file dialog, where the name is typed.
choose_task() {
    local chooser dialog
    await chooser 10 "the task chooser" window_titled "ЗАДАНИЕ — ЗУРО"
    take_focus "$chooser"
    xdotool key End Return
    await dialog 10 "the file dialog" other_window "$editor" "$chooser" $(check_window || true)
    take_focus "$dialog"
    xdotool key ctrl+a
    type_text "$1"
    xdotool key Return
    wait_until 10 "the file dialog to close" window_gone "$dialog"
}

xdotool key F6
choose_task doubling.toml
await checker 20 "the check window" check_window
companions=("$checker")
screenshot check-window
# Beside the editor, never over it.
read -r ex ey ew eh < <(geometry "$editor")
read -r cx cy cw ch < <(geometry "$checker")
((cx >= ex + ew || cx + cw <= ex || cy >= ey + eh || cy + ch <= ey)) ||
    fail "the check window at $cx,$cy ${cw}x$ch covers the editor at $ex,$ey ${ew}x$eh"

# The failing case is the current row: Enter in the check window replays it.
# A window manager may keep the focus with the editor: a click on the title then.
deadline=$((SECONDS + 3))
until has_focus "$checker" || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
has_focus "$checker" || click "$checker" 20 15
take_focus "$checker"
xdotool key Return
await_run_window
take_focus "$run"
# The case's answer, 21, is typed into the entry field on the input panel.
wait_until 10 "the input panel" pixel_is "$run" 20 20 "#FF00FF"
screenshot answer-typing
panel_gone() { ! pixel_is "$run" 20 20 "#FF00FF"; }
wait_until 10 "the panel to answer itself" panel_gone
xdotool key Tab
await_output
expect_equal "the replayed case's output" "23
$end_message" "$output"

# Paused at the end, Left takes back the end, ВЫВ and ПРИ, back to the line that asked;
# Right twice then prints again, and the run has not reached its end.
xdotool key space Left Left Left
screenshot stepped-back
xdotool key Right Right
copy_all
expect_equal "the output stepped back three ticks and on two" "23" "$copied"
xdotool key Escape
wait_until 5 "the run window to close" window_gone "$run"
take_focus "$editor"

# Another task, whose every case loops for its whole time limit: keys typed into the
# editor arrive while the check runs.
xdotool key shift+F6
choose_task endless.toml
take_focus "$editor"
xdotool key ctrl+End Return
type_text "ПСТ А"
copy_all
[ "${copied##*$'\n'}" = "ПСТ А" ] || fail "the editor holds «$copied» while the check runs"

# Closing the editor while the check runs ends the program at once.
click_label ЗАКРЫТЬ
wait_until 10 "the program to end" eval '! zuro_running'
