# The move panel's controls, by window point: the arrows at the panel's centre side of their
# labels, and the check mark between the up and down arrows (the panel lies at 8,8).
declare -A move_click=(
    [up]="242 48" [right]="338 127" [left]="128 127" [down]="242 198" [check]="249 123"
)

# check_moves SCALE: "ДВИГАТЬ" at the given scale of the window's layout, then each arrow
# moves the editor 30 screen pixels, right, down, left and up, back to where it was.
check_moves() {
    local scale=$1 x y step
    read -r x y _ < <(geometry "$editor")
    local at
    read -r -a at <<<"${label_at[ДВИГАТЬ]}"
    click "$editor" $((at[0] * scale)) $((at[1] * scale))
    wait_until 5 "the move panel" pixel_is "$editor" $((30 * scale)) $((230 * scale)) "#FFFF00"
    screenshot move-panel
    for step in "right 30 0" "down 30 30" "left 0 30" "up 0 0"; do
        read -r arrow dx dy <<<"$step"
        read -r -a at <<<"${move_click[$arrow]}"
        click "$editor" $((at[0] * scale)) $((at[1] * scale))
        wait_until 5 "the editor at $((x + dx)),$((y + dy)) after the $arrow arrow" \
            place_is "$editor" $((x + dx)) $((y + dy))
    done
}
