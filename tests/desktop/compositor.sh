#!/usr/bin/env bash
# Under the compositors of GNOME (mutter) and KDE (kwin_wayland), headless with XWayland, as
# those desktops run ЗУРО (through X, as the platform choice makes it there): the editor
# opens at its place, the arrows move it, the run window opens 50 pixels right of and 50
# above the editor each time, and a program runs to its end message.
#     compositor.sh mutter|kwin
source "$(dirname "$0")/lib.sh"

compositor=${1:?mutter or kwin}
source "$(dirname "$0")/wayland_session.sh"
start_compositor "$compositor"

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
