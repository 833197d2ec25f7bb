#!/usr/bin/env bash
# The error box and both file dialogs belong to the window that opened them: the window
# manager knows them as transient for it, offers neither minimise nor maximise, and keeps
# them above it; asked to minimise one, it leaves both it and its owner on the screen. The
# box's OK closes it, and the next click on the editor acts.
source "$(dirname "$0")/lib.sh"

start_x
start_openbox
start_zuro
await_editor

# check_owned WINDOW OWNER WHAT
check_owned() {
    local window=$1 owner=$2 what=$3
    expect_equal "$what: the window it is transient for" "$(hex "$owner")" "$(transient_for "$window")"
    local actions
    actions=$(allowed_actions "$window")
    case $actions in
    *MINIMIZE* | *MAXIMIZE*) fail "$what: the window manager offers «$actions»" ;;
    esac
    wait_until 5 "$what to be above its owner" above "$window" "$owner"
    # A minimise request as a task bar or a key binding sends it.
    xdotool windowminimize "$window"
    sleep 0.5
    viewable "$owner" || fail "$what: minimising it hid its owner"
    viewable "$window" || fail "$what: it could be minimised"
    case $(wm_state "$window") in
    *HIDDEN*) fail "$what: the window manager holds it minimised" ;;
    esac
}

# The failure box of a file that cannot be opened, opened by the editor.
click_label ОТКРЫТЬ
await dialog 10 "the Open dialog" other_window "$editor"
wait_until 10 "the Open dialog to hold the focus" has_focus "$dialog"
screenshot open-dialog
check_owned "$dialog" "$editor" "the Open dialog"
type_text missing.ZUR # no file in the folder, so no completion list
xdotool key Return
await box 10 "the error box" other_window "$editor" "$dialog"
screenshot error-box
expect_equal "the error box's title" ЗУРО "$(xdotool getwindowname "$box")"
check_owned "$box" "$editor" "the error box of the editor"

# OK, near the box's bottom right corner.
read -r _ _ box_width box_height < <(geometry "$box")
click "$box" $((box_width - 51)) $((box_height - 24))
await_closed "$box" "the error box"
click_label ЗАПУСК
await_run_window
click "$run" 100 100
wait_until 5 "the run window to close" window_gone "$run"

click_label СОХРАНИТЬ
await dialog 10 "the Save dialog" other_window "$editor"
wait_until 10 "the Save dialog to hold the focus" has_focus "$dialog"
check_owned "$dialog" "$editor" "the Save dialog"
xdotool key Escape
await_closed "$dialog" "the Save dialog"

# A failed step: the box belongs to the run window, above it, and the run goes on after OK.
type_program "ПЕР 40000" "ПСТ ДАЛЬШЕ"
click_label ЗАПУСК
await_run_window
await box 10 "the error box of the run" other_window "$editor" "$run"
check_owned "$box" "$run" "the error box of the run"
read -r _ _ box_width box_height < <(geometry "$box")
click "$box" $((box_width - 51)) $((box_height - 24))
wait_until 5 "the error box to close" window_gone "$box"
wait_until 5 "the run window to hold the focus" has_focus "$run"
await_output
expect_equal "the output after the failed step" "ДАЛЬШЕ
$end_message" "$output"
