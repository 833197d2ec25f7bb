# Helpers for the scenarios that drive the built editor in a real X session: a virtual X
# server of the scenario's own, a window manager, the editor started in a temporary folder,
# and a person's actions through xdotool, xclip and screenshots.
#
# A scenario sources this file with the editor's path in ZURO and the folder for failure
# pictures in ZURO_DESKTOP_FAILURES. When it fails, every picture it took, one of the whole
# screen at the moment of failure and the output of the editor and of the servers land in
# ZURO_DESKTOP_FAILURES/<scenario>/.
set -euo pipefail

scenario=$(basename "$0" .sh)
: "${ZURO:?the editor to drive, as ZURO=/path/to/zuro}"
failures=${ZURO_DESKTOP_FAILURES:-$PWD/desktop-failures}

for tool in Xvfb xdpyinfo openbox xdotool xclip xprop xwininfo setxkbmap import convert; do
    command -v "$tool" >/dev/null || {
        echo "$scenario: $tool is missing; tools/setup-debian installs it" >&2
        exit 1
    }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zuro-desktop-$scenario.XXXXXX")
files=$work/files # the editor's current folder, where its dialogs start
mkdir -p "$files" "$work/shots" "$work/home"
started=() # processes this scenario started, ended in reverse order at the exit
zuro_pid=
picture=0

# Each scenario is a person at a desktop of their own: no settings of the caller's.
export HOME=$work/home
export XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_SCALE_FACTOR LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8

finish() {
    local status=$?
    if [ "$status" -ne 0 ] && [ -n "${DISPLAY:-}" ]; then
        local folder=$failures/$scenario
        rm -rf "$folder" && mkdir -p "$folder"
        import -window root "$folder/at-failure.png" 2>/dev/null || true
        cp "$work"/shots/*.png "$folder/" 2>/dev/null || true
        cp "$work"/*.log "$folder/" 2>/dev/null || true # the editor's and the servers' output
        echo "$scenario: screenshots in $folder" >&2
    fi
    local i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill "${started[i]}" 2>/dev/null || true
    done
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        wait "${started[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP # through finish, so nothing the scenario started outlives it

fail() {
    echo "$scenario: FAIL: $*" >&2
    exit 1
}

# wait_until SECONDS DESCRIPTION COMMAND...: polls the command every 0.1 s.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "waited ${seconds} s for $what"
        sleep 0.1
    done
}

# The picture of the screen, kept for the failure folder (where the X server has one: a
# rootless one has none).
screenshot() {
    picture=$((picture + 1))
    import -window root "$work/shots/$(printf %02d "$picture")-$1.png" 2>/dev/null || true
}

# --- The session ----------------------------------------------------------------------------

# start_x [WIDTHxHEIGHT]: a virtual X server on a display number it picks itself, so
# scenarios run side by side; the keyboard layout types Cyrillic and Latin letters.
# Without -noreset the server starts over each time its last client leaves, and a client
# that connects meanwhile (the window manager, right after setxkbmap) is refused.
start_x() {
    local size=${1:-1280x800}
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    started+=($!)
    wait_until 10 "the X server" grep -q '[0-9]' "$work/display"
    export DISPLAY=":$(tr -d '\n' <"$work/display")"
    wait_until 10 "the X server to answer" x_answers
    setxkbmap -layout ru,us
}

x_answers() {
    xdpyinfo >/dev/null 2>&1
}

wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

start_openbox() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    started+=($!)
    wait_until 10 "openbox" wm_running
}

# start_zuro [VAR=VALUE...]: the editor in the scenario's folder, on the platform Qt picks
# (the test runner's QT_QPA_PLATFORM=offscreen is not passed on), with the given
# environment added and the command line's arguments in zuro_arguments.
zuro_arguments=()
start_zuro() {
    (cd "$files" && exec env -u QT_QPA_PLATFORM "$@" "$ZURO" "${zuro_arguments[@]}") >"$work/zuro.log" 2>&1 &
    zuro_pid=$!
    started+=("$zuro_pid")
}

# The editor's process is alive (not ended, nor ended and not yet collected).
zuro_running() {
    local stat
    stat=$(cat "/proc/$zuro_pid/stat" 2>/dev/null) || return 1
    stat=${stat##*) } # the state follows the name in parentheses
    [ "${stat%% *}" != Z ]
}

# The visible windows of the editor's process, one id (decimal) a line.
zuro_windows() {
    xdotool search --onlyvisible --pid "$zuro_pid" 2>/dev/null || true
}

# geometry WINDOW: "X Y WIDTH HEIGHT" of its client area on the screen.
geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^  Width:/ {w = $NF} /^  Height:/ {h = $NF}
        END {print x, y, w, h}'
}

place_is() { [ "$(geometry "$1" | cut -d' ' -f1-2)" = "$2 $3" ]; }

# await_place WINDOW X Y: the window's client area comes to X,Y on the screen (a window
# manager may move a new window into place only after it shows).
await_place() {
    local deadline=$((SECONDS + 5))
    until place_is "$@"; do
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "window $1: expected at «$2 $3», got «$(geometry "$1" | cut -d' ' -f1-2)»"
        sleep 0.1
    done
}

viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# window_sized WIDTH HEIGHT: the id of a visible window of the editor of that size.
window_sized() {
    local id
    for id in $(zuro_windows); do
        read -r _ _ w h < <(geometry "$id")
        if [ "$w" = "$1" ] && [ "$h" = "$2" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# window_titled TITLE: the id of a visible window of the editor with that title.
window_titled() {
    local id
    for id in $(zuro_windows); do
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# A visible window of the editor that none of the given windows is: a dialog or a box.
other_window() {
    local id known
    for id in $(zuro_windows); do
        for known in "$@"; do
            [ "$id" = "$known" ] && continue 2
        done
        xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && continue
        echo "$id"
        return 0
    done
    return 1
}

# A visible pop-up of the editor (a completion list or a menu): a window the window
# manager does not manage.
popup_window() {
    local id
    for id in $(zuro_windows); do
        if xwininfo -id "$id" | grep -q 'Override Redirect State: yes'; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

no_popup() { ! popup_window >/dev/null; }

# await VARIABLE SECONDS DESCRIPTION COMMAND...: waits until the command prints a value and
# stores it in the variable.
await() {
    local variable=$1 seconds=$2 what=$3
    shift 3
    local deadline=$((SECONDS + seconds)) value
    until value=$("$@"); do
        [ "$SECONDS" -lt "$deadline" ] || fail "waited ${seconds} s for $what"
        sleep 0.1
    done
    printf -v "$variable" %s "$value"
}

has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# take_focus WINDOW: the window holds the focus, as a person sees it before typing. A
# window manager gives it to a new window itself; without one the focus follows the
# pointer, so the pointer goes onto the window (at a point where nothing reacts to it)
# unless Qt gave the window the focus itself.
take_focus() {
    if wm_running; then
        wait_until 10 "window $1 to hold the focus" has_focus "$1"
    elif ! has_focus "$1"; then
        xdotool mousemove --window "$1" 4 4
    fi
}

# The editor, started and holding the focus, its id in $editor. Typed keys reach it then.
# await_editor [WIDTH HEIGHT]
await_editor() {
    await editor 20 "the editor window" window_sized "${1:-488}" "${2:-249}"
    setxkbmap -layout ru,us
    if wm_running; then
        wait_until 10 "the editor to hold the focus" has_focus "$editor"
    fi
}

# The run window (400 x 329, or as given), its id in $run.
await_run_window() {
    await run 10 "the run window" window_sized "${1:-400}" "${2:-329}"
}

window_gone() { ! viewable "$1"; }

# await_closed WINDOW WHAT: the dialog or box is gone and the editor is active again, as a
# person sees it before the next click.
await_closed() {
    wait_until 10 "$2 to close" window_gone "$1"
    take_focus "$editor"
}

# --- A person's actions -----------------------------------------------------------------------

# click WINDOW X Y: a left click at the client point. A second click at the same point
# within Qt's double-click time (400 ms) would be the second half of a double click, which
# the labels ignore; a person is never that quick across a dialog, so the click waits.
last_click=
last_click_at=0
click() {
    local now=${EPOCHREALTIME/./}
    if [ "$last_click" = "$*" ] && ((now - last_click_at < 500000)); then
        sleep "0.$(printf %06d $((500000 - (now - last_click_at))))"
    fi
    xdotool mousemove --window "$1" "$2" "$3" click 1
    last_click=$*
    last_click_at=${EPOCHREALTIME/./}
}

# The editor's labels by caption, each clicked a little inside its top left corner.
declare -A label_at=(
    [ОТКРЫТЬ]="26 26" ["О ПРОГРАММЕ"]="130 26" [ЗАКРЫТЬ]="290 26" [ДВИГАТЬ]="394 26"
    [СПРАВКА]="26 58" [СОХРАНИТЬ]="138 58" [ЗАПУСК]="282 58" [СОЗДАТЬ]="378 58"
)
click_label() {
    local at
    read -r -a at <<<"${label_at[$1]:?no label $1}"
    click "$editor" "${at[0]}" "${at[1]}"
}

type_text() {
    xdotool type --delay 40 -- "$1"
}

# type_lines LINE...: each line typed and ended with Return.
type_lines() {
    local line
    for line in "$@"; do
        type_text "$line"
        xdotool key Return
    done
}

# The editor emptied with "СОЗДАТЬ" and the program typed into it, its last line without a
# break after it.
type_program() {
    click_label СОЗДАТЬ
    click "$editor" 200 140
    local last=$(($# - 1)) i=0 line
    for line in "$@"; do
        type_text "$line"
        [ "$i" -lt "$last" ] && xdotool key Return
        i=$((i + 1))
    done
}

# --- Reading back -------------------------------------------------------------------------------

clipboard() {
    xclip -o -selection clipboard 2>/dev/null
}

# put_clipboard TEXT: the clipboard holds the text (xclip serves it until another program
# takes the clipboard).
put_clipboard() {
    printf %s "$1" | xclip -i -selection clipboard
}

# The whole text of the focused text area into $copied: Ctrl+A, Ctrl+C and the clipboard
# read back, a final line break included.
clipboard_holds_copy() {
    copied=$(clipboard && echo .) && copied=${copied%.} && [ "$copied" != "$copy_marker" ]
}
copy_all() {
    try_copy_all || fail "nothing was copied with Ctrl+A, Ctrl+C"
}
try_copy_all() {
    copy_marker="<nothing copied $RANDOM>"
    put_clipboard "$copy_marker"
    xdotool key ctrl+a ctrl+c
    local deadline=$((SECONDS + 3))
    until clipboard_holds_copy; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# The output area's text once the run has ended (its last line is the end message) into
# $output. The output area takes the focus when the run window opens; after "ДА" Tab gives
# it back.
readonly end_message="ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ"
companions=() # windows of the program beside the editor that are no box (the check window)
run_ended() {
    local box
    if box=$(other_window "$editor" "$run" "${companions[@]}"); then
        screenshot box-in-run
        fail "the run showed a box «$(xdotool getwindowname "$box")» (in the screenshots)"
    fi
    try_copy_all || return 1
    output=$copied
    [ "${output##*$'\n'}" = "$end_message" ]
}
await_output() {
    wait_until 10 "the end of the run" run_ended
}

# client_pixel WINDOW X Y: the colour at the window's client point, as #RRGGBB. Read from
# the window, as the root window of a rootless X server (XWayland) has no picture.
client_pixel() {
    import -window "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-F]\{6\}' | head -n 1
}

pixel_is() { [ "$(client_pixel "$1" "$2" "$3")" = "$4" ]; }

# column_colours WINDOW X Y0 Y1: the colour of each pixel of the client column from Y0 to
# Y1, one a line.
column_colours() {
    import -window "$1" -crop "1x$(($4 - $3 + 1))+$2+$3" -depth 8 txt:- 2>/dev/null |
        grep -v '^#' | sort -t, -k2 -n | grep -o '#[0-9A-F]\{6\}'
}

# row_colours WINDOW Y X0 X1: the same along a client row.
row_colours() {
    import -window "$1" -crop "$(($4 - $3 + 1))x1+$3+$2" -depth 8 txt:- 2>/dev/null |
        grep -v '^#' | sort -t, -k1 -n | grep -o '#[0-9A-F]\{6\}'
}

# Window-manager properties.
transient_for() {
    xprop -id "$1" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' || true
}
allowed_actions() {
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS
}
wm_state() {
    xprop -id "$1" _NET_WM_STATE
}
hex() { printf '0x%x' "$1"; }

# The stacking order, bottom to top, as decimal ids.
stacking() {
    xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r id; do
        printf '%d\n' "$id"
    done
}

# above WINDOW OTHER: the first is stacked above the second.
above() {
    local order
    order=$(stacking)
    local a b
    a=$(grep -n -x "$1" <<<"$order" | cut -d: -f1)
    b=$(grep -n -x "$2" <<<"$order" | cut -d: -f1)
    [ -n "$a" ] && [ -n "$b" ] && [ "$a" -gt "$b" ]
}

# expect_equal WHAT EXPECTED ACTUAL
expect_equal() {
    [ "$2" = "$3" ] || fail "$1: expected «$2», got «$3»"
}

# cp1251 TEXT: the text's bytes in Windows-1251, "\n" written as CR LF.
cp1251() {
    printf %s "${1//$'\n'/$'\r\n'}" | iconv -f UTF-8 -t WINDOWS-1251
}

# expect_file_bytes FILE TEXT: the file holds exactly the text in Windows-1251 with CR LF.
expect_file_bytes() {
    [ -f "$1" ] || fail "no file $1"
    if ! cmp -s "$1" <(cp1251 "$2"); then
        fail "$1 holds $(od -An -c "$1" | tr -s ' ' | head -c 300), expected $(cp1251 "$2" | od -An -c | tr -s ' ' | head -c 300)"
    fi
}
