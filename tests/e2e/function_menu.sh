#!/bin/bash
# Choosing a button's function with the two-level menu, then applying it: the
# mouse receives the new function in button 6's report. Also the warning
# asked before button 1, the only left click, gets a menu.
source "$(dirname "$0")/lib.sh"
e2e_begin function_menu

# Menu geometry from the installed images: rows of height / 10 (first level)
# and height / 12 (second level).
size_of() { identify -format '%w %h' "$E2E_DIR/skins/$1"; }
read -r MENU_W MENU_H < <(size_of "menu_mask.jpg")
ROW=$((MENU_H / 10))
read -r _ SUB_H < <(size_of "advanced menu_mask.jpg")
SUB_ROW=$((SUB_H / 12))

e2e_start_program || { e2e_end; exit 1; }

# Screen position of the first level: the slot's bottom-left corner.
menu_origin() {  # slot
    local ox oy ax ay aw ah
    read -r ox oy < <(e2e_window_origin)
    read -r ax ay aw ah < <(e2e_area main "$1")
    echo $((ox + ax)) $((oy + ay + ah))
}

glide_to() {  # x y: two small moves, so the window sees a movement
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousemove "$(($1 + 1))" "$2"
    sleep 0.3
}

# Opens button 6's menu, rests on a group row, then clicks a row of the
# second level (placed by group: 7 one row above the top, 10 level with it).
choose_in_group() {  # group, rows of the second level above the first's top, second-level row
    local mx my
    e2e_click_area main 22
    read -r mx my < <(menu_origin 22)
    glide_to $((mx + 10)) $((my + ROW * ($1 - 1) + ROW / 2))
    glide_to $((mx + MENU_W + 10)) $((my - $2 * ROW + SUB_ROW * ($3 - 1) + SUB_ROW / 2))
    xdotool click 1
    sleep 0.6
}

# Applies and waits up to 30 s for the report of button 6.
apply_and_find() {  # expected report line
    local i
    ctl clear >/dev/null
    e2e_click_area main 3
    for i in $(seq 60); do
        ctl reports | grep -qx "$1" && return 0
        sleep 0.5
    done
    return 1
}

choose_in_group 10 0 8   # the shortcut group, row 8: calculator (38)
e2e_check "the menu closes after a choice" e2e_menu_gone
e2e_check "apply sends button 6 as a host-side function (07 10 06 1F)" apply_and_find "07 10 06 1F"

choose_in_group 7 1 1    # the mouse group, row 1: code 11
e2e_check "the menu closes after the second choice" e2e_menu_gone
e2e_check "a mouse-side code reaches the mouse as its device function (07 10 06 07)" apply_and_find "07 10 06 07"

# Button 1 holds the only left click: its menu asks first. Cancel leaves no
# menu; the window still takes presses afterwards.
e2e_click_area main 17
sleep 1
e2e_check "a warning opens instead of the menu" [ "$(e2e_menu_windows)" -eq 0 ]
read -r WX WY < <(menu_origin 17)
read -r cx cy cw ch < <(e2e_area warning 1)
e2e_click_at $((WX + cx + cw / 2)) $((WY + cy + ch / 2))
sleep 1
e2e_check "cancelling the warning opens no menu" [ "$(e2e_menu_windows)" -eq 0 ]
e2e_check "after the cancelled warning button 1 is still a left click" apply_and_find "07 10 01 01"

e2e_end
