#!/usr/bin/env bash
# The error box and both file dialogs belong to the window that opened them: the window
# manager knows them as transient for it and keeps them above it, they ask for neither
# minimise nor maximise, and a minimise request leaves both them and their owner on the
# screen. The box's OK closes it, and the next click on the editor acts.
#
# With the argument gtk3 the same runs under the GTK platform theme, whose native file
# dialog, once minimised, took the editor with it for good.
source "$(dirname "$0")/lib.sh"

theme=()
if [ "${1:-}" = gtk3 ]; then
    [ -e "$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)/platformthemes/libqgtk3.so" ] ||
        fail "Qt's GTK platform theme is needed; tools/setup-debian installs qt6-gtk-platformtheme"
    theme=(QT_QPA_PLATFORMTHEME=gtk3)
fi

start_x
start_openbox
start_zuro "${theme[@]}"
await_editor

# motif_functions WINDOW: the functions the window asks the window manager to offer
# (_MOTIF_WM_HINTS), as a number; "all" when it asks nothing.
motif_functions() {
    local hints
    hints=$(xprop -id "$1" _MOTIF_WM_HINTS | grep -o '0x[0-9a-f]*' | tr '\n' ' ')
    read -r flags functions _ <<<"$hints"
    if [ -z "$flags" ] || ((!(flags & 1))) || ((functions & 1)); then
        echo all
    else
        echo $((functions))
    fi
}

# check_owned WINDOW OWNER WHAT [fixed]: transient for its owner, asking for no minimise or
# maximise; the window manager keeps it above its owner. Openbox offers minimising every
# dialog whatever its hints ask, so a minimise request is sent as a task bar or a key
# binding sends it: the window and its owner must stay on the screen. A window of fixed
# size is offered no maximise either.
check_owned() {
    local window=$1 owner=$2 what=$3
    expect_equal "$what: the window it is transient for" "$(hex "$owner")" "$(transient_for "$window")"
    local functions
    functions=$(motif_functions "$window")
    [ "$functions" != all ] && ((!(functions & 0x18))) ||
        fail "$what: it asks the window manager for minimise or maximise (functions $functions)"
    if [ "${4:-}" = fixed ]; then
        case $(allowed_actions "$window") in
        *MAXIMIZE*) fail "$what: the window manager offers to maximise it" ;;
        esac
    fi
    wait_until 5 "$what to be above its owner" above "$window" "$owner"
    xdotool windowminimize "$window"
    sleep 0.5
    wait_until 5 "$what and its owner back on the screen after a minimise request" \
        eval 'viewable "$owner" && viewable "$window"'
    case $(wm_state "$window") in
    *HIDDEN*) fail "$what: the window manager holds it minimised" ;;
    esac
    wait_until 5 "$what to be above its owner after the minimise request" above "$window" "$owner"
    wait_until 5 "$what to hold the focus again" has_focus "$window"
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
check_owned "$box" "$editor" "the error box of the editor" fixed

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

# A failed step: the box belongs to the run window, above it; after OK the run waits,
# paused, and Space goes on.
type_program "ПЕР 40000" "ПСТ ДАЛЬШЕ"
click_label ЗАПУСК
await_run_window
await box 10 "the error box of the run" other_window "$editor" "$run"
check_owned "$box" "$run" "the error box of the run" fixed
read -r _ _ box_width box_height < <(geometry "$box")
click "$box" $((box_width - 51)) $((box_height - 24))
wait_until 5 "the error box to close" window_gone "$box"
wait_until 5 "the run window to hold the focus" has_focus "$run"
sleep 0.5
! run_ended || fail "the run went on after the box before Space"
xdotool key space
await_output
expect_equal "the output after the failed step" "ДАЛЬШЕ
$end_message" "$output"
