#!/bin/bash
# The main window without a pointer: a screen reader's view through Active
# Accessibility (the tree, default actions, the focus) and the keyboard alone
# (Tab, Space, Enter, the function menu's keys, Escape).
source "$(dirname "$0")/lib.sh"
e2e_begin accessibility

ACC_CLIENT=${KDX_ACC_CLIENT:-$E2E_ROOT/build/win-x86_64/acc_client.exe}
acc() { wine "$ACC_CLIENT" "$@" 2>/dev/null | tr -d '\r'; }

# Waits up to $2 seconds for the control port's reports to equal $1.
reports_become() {
    local i
    for i in $(seq $(( ${2:-20} * 5 ))); do
        [ "$(ctl reports)" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

# Waits for the screen reader's focus to name $1.
focus_is() {
    local i
    for i in $(seq 25); do
        [ "$(acc focus KORVIX3)" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

# Presses Tab until the focus names $1 (at most $2 times).
tab_to() {
    local i
    for i in $(seq "${2:-45}"); do
        xdotool key Tab
        sleep 0.2
        [ "$(acc focus KORVIX3)" = "$1" ] && return 0
    done
    return 1
}

e2e_start_program || { e2e_end; exit 1; }

# --- the tree ---------------------------------------------------------------
TREE=$(acc list KORVIX3)
has_child() { printf '%s\n' "$TREE" | cut -f4 | grep -qxF "$1"; }
for name in "Profile 3" "Apply" "Minimise" "Hide to tray" "DPI level 2 slider" "Button 3: $(e2e_as_text "$E2E_DIR/skins/skin_main_en.ini" | awk -F= '/^\[FUN_STRING\]/{s=1;next} /^\[/{s=0} s && $1=="3"{print $2}' | cut -d, -f1)"; do
    e2e_check "the tree has \"$name\"" has_child "$name"
done
# Roles: 0x33 slider, 0x2D radio button, 0x29 static text.
slider_value() { printf '%s\n' "$TREE" | awk -F'\t' '$4 == "DPI level 2 slider" { exit !($2 == 51 && $5 ~ / dpi$/) }'; }
roles_right() {
    printf '%s\n' "$TREE" | awk -F'\t' '$4 == "Profile 1" && $2 == 45 { r = 1 } $2 == 41 && $4 ~ /driver/ { s = 1 } END { exit !(r && s) }'
}
e2e_check "a slider tells its resolution" slider_value
e2e_check "profile areas are radio buttons, the status line static text" roles_right
read -r OX OY < <(e2e_window_origin)
read -r AX AY AW AH < <(e2e_area main 6)
e2e_check "Profile 3 is where the skin puts it" [ "$(acc location KORVIX3 "Profile 3")" = "$((OX + AX)) $((OY + AY)) $AW $AH" ]

# --- default actions ----------------------------------------------------------
ctl clear >/dev/null
acc do KORVIX3 "Profile 3"
sleep 0.5
acc do KORVIX3 "Apply"
e2e_check "Profile 3 then Apply by default action sends profile 3's ten reports" reports_become "$(e2e_expected_push Config3)"
e2e_check "the program records profile 3 as current" [ "$(e2e_ini Init CurConfig)" = 3 ]

# --- the keyboard alone ---------------------------------------------------------
acc do KORVIX3 "Profile 1"
sleep 0.5
ctl clear >/dev/null
xdotool windowfocus "$E2E_WID" 2>/dev/null
sleep 0.3
e2e_check "Tab reaches Profile 3" tab_to "Profile 3" 10
SHOT="$E2E_DIR/ring.png"
e2e_screenshot "$SHOT"
e2e_check "the focus ring shows in the accent colour" [ "$(e2e_pixel "$SHOT" $((OX + AX)) $((OY + AY + AH / 2)))" = "0 229 255" ]
xdotool key space
sleep 0.5
e2e_check "Tab reaches Apply" tab_to "Apply" 40
xdotool key space
e2e_check "Space on Profile 3 then on Apply sends profile 3's ten reports" reports_become "$(e2e_expected_push Config3)"

# A slot's function from its menu: button 6, group 10 (shortcuts), its row 8.
e2e_check "Shift+Tab reaches button 6" tab_to "Button 6: $(e2e_as_text "$E2E_DIR/skins/skin_main_en.ini" | awk -F= '/^\[FUN_STRING\]/{s=1;next} /^\[/{s=0} s && $1=="'"$(( $(e2e_ini Config3 K6) ))"'"{print $2}' | cut -d, -f1)" 40
xdotool key Return
sleep 1
e2e_check "Enter opens the function menu" [ "$(e2e_menu_windows)" -ge 1 ]
xdotool key Escape
e2e_check "Escape closes it" e2e_menu_gone
xdotool key alt+Down
sleep 1
for _ in $(seq 10); do xdotool key Down; sleep 0.15; done
xdotool key Right
sleep 0.5
for _ in $(seq 7); do xdotool key Down; sleep 0.15; done
xdotool key Return
sleep 1
ctl clear >/dev/null
tab_to "Apply" 40
xdotool key Return
report_arrives() {
    local i
    for i in $(seq 100); do
        ctl reports | grep -qx "$1" && return 0
        sleep 0.2
    done
    return 1
}
e2e_check "the function chosen by keyboard reaches the mouse after Apply" report_arrives "07 10 06 1F"
e2e_check "button 6 holds the calculator" [ "$(e2e_ini Config3 K6)" = 38 ]

xdotool key Escape
sleep 1
e2e_check "Escape leaves the window open" e2e_program_running
e2e_check "the window is still shown" [ -n "$(xdotool search --onlyvisible --name '^KORVIX3$' 2>/dev/null)" ]

e2e_end
