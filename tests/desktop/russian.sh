#!/usr/bin/env bash
# On a Russian desktop (LANG=ru_RU.UTF-8) the file dialogs speak Russian, while the
# program's own texts stay as they are: the titles, the end message of a run.
source "$(dirname "$0")/lib.sh"

start_x
start_openbox
start_zuro LANG=ru_RU.UTF-8
await_editor
expect_equal "the editor's title" ЗУРО "$(xdotool getwindowname "$editor")"

click_label ОТКРЫТЬ
await dialog 10 "the Open dialog" other_window "$editor"
screenshot open-dialog
expect_equal "the Open dialog's title" "Открыть — ЗУРО" "$(xdotool getwindowname "$dialog")"
wait_until 10 "the Open dialog to hold the focus" has_focus "$dialog"
xdotool key Escape
await_closed "$dialog" "the Open dialog"

click_label СОХРАНИТЬ
await dialog 10 "the Save dialog" other_window "$editor"
expect_equal "the Save dialog's title" "Сохранить как — ЗУРО" "$(xdotool getwindowname "$dialog")"
wait_until 10 "the Save dialog to hold the focus" has_focus "$dialog"
xdotool key Escape
await_closed "$dialog" "the Save dialog"

type_program "ПСТ ГОТОВО"
click_label ЗАПУСК
await_run_window
expect_equal "the run window's title" ЗУРО "$(xdotool getwindowname "$run")"
await_output
expect_equal "the output" "ГОТОВО
$end_message" "$output"
