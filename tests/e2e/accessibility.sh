#!/bin/bash
# The main window without a pointer: a screen reader's view through Active
# Accessibility (the tree, default actions, the focus, the events it hears)
# and the keyboard alone (Tab, Shift+Tab, Space, Enter, the function menu's
# keys, Escape), then every function of the macro page by keyboard and by
# the tree: the lists' menus, the delay editor and Delete.
source "$(dirname "$0")/lib.sh"
e2e_begin accessibility

# Waits up to $2 seconds for the control port's reports to equal $1.
reports_become() {
    local i
    for i in $(seq $(( ${2:-20} * 5 ))); do
        [ "$(ctl reports)" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

# Waits up to 20 s for the screen reader's focus to name $1.
focus_is() {
    local i
    for i in $(seq 100); do
        [ "$(acc focus KORVIX3)" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

# The focus once it has held still for a moment (two looks 0.1 s apart agree).
settled_focus() {
    local a b i
    a=$(acc focus KORVIX3)
    for i in $(seq 20); do
        sleep 0.1
        b=$(acc focus KORVIX3)
        [ "$a" = "$b" ] && break
        a=$b
    done
    printf '%s\n' "$a"
}

# Presses $3 (default Tab) until the focus names $1 (at most $2 times). Each
# press is seen through before the next (the focus has moved, or 3 s passed,
# and holds still), so that no press overtakes the window.
tab_to() {
    local i j prev cur
    prev=$(settled_focus)
    for i in $(seq "${2:-45}"); do
        xdotool key "${3:-Tab}"
        for j in $(seq 30); do
            sleep 0.1
            [ "$(acc focus KORVIX3)" != "$prev" ] && break
        done
        cur=$(settled_focus)
        [ "$cur" = "$1" ] && return 0
        prev=$cur
    done
    return 1
}

# The label of function code $1 in the skin.
fn_label() {
    e2e_as_text "$E2E_DIR/skins/skin_main_en.ini" | awk -F= '/^\[FUN_STRING\]/{s=1;next} /^\[/{s=0} s && $1=="'"$1"'"{print $2}' | cut -d, -f1
}

# What a screen reader hears from the start on.
EVENTS="$E2E_DIR/events.txt"
wine "$E2E_ACC_CLIENT" watch 300 >"$EVENTS" 2>/dev/null &
WATCH_PID=$!
for _ in $(seq 50); do grep -q watching "$EVENTS" 2>/dev/null && break; sleep 0.2; done
# One client answers every question below.
e2e_acc_start

e2e_start_program || { e2e_end; exit 1; }
# An event $1 from a window whose title matches $2 and whose child's name matches $3.
heard() { tr -d '\r' <"$EVENTS" | awk -F'\t' -v e="$1" -v w="$2" -v t="$3" '$1 == e && $2 ~ w && $5 ~ t { f = 1 } END { exit !f }'; }
hears() {
    local i
    for i in $(seq 25); do heard "$@" && return 0; sleep 0.2; done
    return 1
}
e2e_check "the activation prompt showing at start is announced" hears alert "^KORVIX3$" "to start driver"

# --- the tree ---------------------------------------------------------------
TREE=$(acc list KORVIX3)
has_child() { printf '%s\n' "$TREE" | cut -f4 | grep -qxF "$1"; }
for name in "Profile 3" "Apply" "Minimise" "Hide to tray" "DPI level 2 slider" "Button 3: $(fn_label 3)"; do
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
e2e_check "the program records profile 3 as current" e2e_ini_is Init CurConfig 3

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
xdotool key shift+Tab
e2e_check "Shift+Tab goes back from Apply to Discard" focus_is "Discard"
e2e_check "Shift+Tab reaches button 6" tab_to "Button 6: $(fn_label $(( $(e2e_ini Config3 K6) )))" 40 shift+Tab
xdotool key Return
sleep 1
e2e_check "Enter opens the function menu" [ "$(e2e_menu_windows)" -ge 1 ]
e2e_check "the menu's opening is announced" hears menupopupstart "^MainMenuDlg$" ""
xdotool key Down
e2e_check "while the menu is open the focus is its row" focus_is "$(fn_label 1)"
xdotool key Escape
e2e_check "Escape closes it" e2e_menu_gone
e2e_check "the focus is back on the slot" focus_is "Button 6: $(fn_label $(( $(e2e_ini Config3 K6) )))"
xdotool key alt+Down
sleep 1
for _ in $(seq 10); do xdotool key Down; sleep 0.15; done
xdotool key Right
sleep 0.5
for _ in $(seq 7); do xdotool key Down; sleep 0.15; done
xdotool key Return
sleep 1
ctl clear >/dev/null
e2e_check "Tab reaches Apply again" tab_to "Apply" 40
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
e2e_check "button 6 holds the calculator" e2e_ini_is Config3 K6 38

xdotool key Escape
sleep 1
e2e_check "Escape leaves the window open" e2e_program_running
e2e_check "the window is still shown" [ -n "$(xdotool search --onlyvisible --name '^KORVIX3$' 2>/dev/null)" ]

# A page changed with the pointer takes the focus (and its ring) with it.
e2e_click_area main 11
sleep 0.5
e2e_check "a page changed by pointer clears the focus" focus_is "-"
e2e_click_area main 9
sleep 0.5

# --- the macro page by keyboard and by the tree --------------------------------
acc do KORVIX3 "Profile 1"   # a focus to start from
sleep 0.3
acc focus KORVIX3 >/dev/null
e2e_check "Tab reaches Profile 1" tab_to "Profile 1" 5
xdotool key ctrl+Tab
e2e_check "Ctrl+Tab shows the macro page, the focus on its tab" focus_is "Macros"
TREE=$(acc list KORVIX3)
e2e_check "the macro page lists its areas and controls" bash -c 'for n in "Macro name" Add "Macro list" Delete Import Export "Macro events" Record Repeat "Repeat count" Set; do printf "%s\n" "$1" | cut -f4 | grep -qxF "$n" || exit 1; done' _ "$TREE"
e2e_check "the profile's save, import and export are no stops here" bash -c '! printf "%s\n" "$1" | cut -f4 | grep -qE "^(Save|Import Profile|Export Profile)$"' _ "$TREE"
before=$(e2e_macro_value macroNum)
new=$before   # index of the macro added below

# Add a macro by keyboard: its name, then Add.
e2e_check "Tab reaches the name box" tab_to "Macro name" 5
xdotool type --delay 60 kb
xdotool key Tab
e2e_check "then Add" focus_is "Add"
xdotool key space
sleep 0.5
# Record into it through the tree: Record, a key, Stop.
acc do KORVIX3 Record
sleep 0.6
xdotool keydown a; sleep 0.3; xdotool keyup a; sleep 0.3
acc do KORVIX3 Stop
sleep 0.6
# Set (which stores the macro file) by keyboard.
e2e_check "Tab reaches Set" tab_to "Set" 20
xdotool key space
sleep 0.6
e2e_check "Add, Record, Stop and Set stored a new macro" [ "$(e2e_macro_value macroNum)" = $((before + 1)) ]
e2e_check "with the key recorded" [ "$(e2e_macro_byte $new 43) $(e2e_macro_event $new 0 | cut -d' ' -f1,2)" = "2 65 1" ]
store() { acc do KORVIX3 Set; sleep 0.6; }

# The delay editor by keyboard: F2 on the pause after event 0, a number, Enter.
e2e_check "Shift+Tab reaches the event list" tab_to "Macro events" 20 shift+Tab
xdotool key Home Down
sleep 0.3
xdotool key F2
sleep 0.5
xdotool type --delay 60 250
xdotool key Return
sleep 0.5
store
e2e_check "F2, 250, Enter sets the pause" [ "$(e2e_macro_event $new 0)" = "65 1 250" ]
e2e_check "the focus stays in the event list" focus_is "Macro events"
xdotool key F2
sleep 0.5
xdotool type --delay 60 999
xdotool key Escape
sleep 0.5
store
e2e_check "Escape leaves the pause" [ "$(e2e_macro_event $new 0)" = "65 1 250" ]

# The event menu by the context-menu key: Add Backward > Left Button > Down after event 0.
xdotool key Home Menu
sleep 0.6
xdotool key Down Down Right Right Return
sleep 0.6
store
e2e_check "the context-menu key's menu adds a left-button press after event 0" \
    [ "$(e2e_macro_byte $new 43) $(e2e_macro_event $new 1)" = "3 240 1 30" ]
# Modify Delay chosen with Enter opens an editor that waits for its own Enter.
xdotool key Home Down shift+F10
sleep 0.6
xdotool key Down Down Down Return
sleep 0.6
xdotool type --delay 60 77
xdotool key Return
sleep 0.5
store
e2e_check "Shift+F10's Modify Delay edits the pause" [ "$(e2e_macro_event $new 0)" = "65 1 77" ]
# Delete on event 0's key line.
xdotool key Home Delete
sleep 0.5
store
e2e_check "Delete removes the selected event" \
    [ "$(e2e_macro_byte $new 43) $(e2e_macro_event $new 0 | cut -d' ' -f1,2)" = "2 240 1" ]

# The macro list's menu: Repeat, then Delete.
e2e_check "Shift+Tab reaches the macro list" tab_to "Macro list" 20 shift+Tab
xdotool key Menu
sleep 0.6
xdotool key Down Return
sleep 0.5
store
e2e_check "the macro list's menu switches the repeat mode" [ "$(e2e_macro_byte $new 40)" = 1 ]
e2e_check "the focus is back on the macro list" focus_is "Macro list"
xdotool key Menu
sleep 0.6
xdotool key Down Down Return
sleep 0.5
store
e2e_check "and deletes the macro" [ "$(e2e_macro_value macroNum)" = "$before" ]

# Import and export of macros open their file dialogs by keyboard and by the tree.
dialog_shown() {
    local i
    for i in $(seq 25); do
        [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
        sleep 0.2
    done
    return 1
}
e2e_check "Tab reaches Import" tab_to Import 20
xdotool key space
e2e_check "Space on Import opens the open dialog" dialog_shown Open
xdotool key Escape
sleep 0.8
acc do KORVIX3 Export
e2e_check "Export by the tree opens the save dialog" dialog_shown "Save As"
xdotool key Escape
sleep 0.8
e2e_check "the program runs on" e2e_program_running

kill "$WATCH_PID" 2>/dev/null
e2e_acc_stop
e2e_end
