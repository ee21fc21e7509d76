#!/bin/bash
# Recording a macro from the keyboard and editing its events by hand on the
# advanced page: Record, a key typed, Stop, store; then a pause changed in
# place and an event deleted from the event list's context menu. Every
# result is read back from Macro.dat after the store button.
source "$(dirname "$0")/lib.sh"
e2e_begin macro_editing

area() {  # index [section]: "x y width height" of skin_advance_en.ini
    e2e_as_text "$E2E_DIR/skins/skin_advance_en.ini" | awk -v key="$1" -v section="[${2:-BUTTONPOS}]" '
        /^\[/ { insec = ($0 == section); next }
        insec { split($0, kv, "="); if (kv[1] == key) { split(kv[2], f, ","); print f[2]+0, f[3]+0, f[4]+0, f[5]+0; exit } }'
}

macro_value() {  # key of section Macros
    e2e_as_text "$E2E_DIR/Macro.dat" | awk -v k="$1" '
        /^\[/ { insec = (tolower($0) == "[macros]"); next }
        insec { i = index($0, "="); if (i && tolower(substr($0, 1, i - 1)) == tolower(k)) { print substr($0, i + 1); exit } }'
}

# Byte n of record i, as a number.
record_byte() { local v; v=$(macro_value "$1"); echo $((10#${v:$(($2 * 3)):3})); }

# "key action delay" of event k of record i.
event_of() {
    local b=$((44 + 4 * $2))
    echo "$(record_byte "$1" $b) $(record_byte "$1" $((b + 1))) $(( $(record_byte "$1" $((b + 2))) + 256 * $(record_byte "$1" $((b + 3))) ))"
}

# Key and action of event k of record i; how record i repeats.
event_press() { event_of "$@" | cut -d' ' -f1,2; }
repeat_of() { echo "$(record_byte "$1" 40) $(record_byte "$1" 41)"; }

click_advance() { e2e_click_area advance "$1"; }

# Right-click on line n of the event list (first visible line 0).
right_click_line() {
    local ox oy lx ly lw lh
    read -r ox oy < <(e2e_window_origin)
    read -r lx ly lw lh < <(area 2 MACRODISPLAY)
    MENU_X=$((ox + lx + 20))
    MENU_Y=$((oy + ly + 2 + $1 * LINE_H + LINE_H / 2))
    xdotool mousemove "$MENU_X" "$MENU_Y"
    sleep 0.2
    xdotool click 3
    sleep 0.6
}

# Item n of the context menu just opened at the cursor (20-pixel items).
choose_item() {
    xdotool mousemove $((MENU_X + 30)) $((MENU_Y + 3 + $1 * 20 + 10))
    sleep 0.3
    xdotool click 1
    sleep 0.6
}

store() { click_advance 5; sleep 0.5; }

e2e_start_program || { e2e_end; exit 1; }
LINE_H=${KDX_E2E_LINE_HEIGHT:-16}

e2e_click_area main 10   # the advanced page
sleep 0.5
count=$(macro_value macroNum)
e2e_check "the installed macro file holds a macro to record into" [ "${count:-0}" -ge 1 ]
last=$(( ${count:-1} - 1 ))   # the page opens on the last macro

# Record: A pressed and released, then Stop. Macro.dat is written on the
# saver thread, a moment after the store button: the checks wait for it.
click_advance 4
xdotool keydown a; sleep 0.3; xdotool keyup a; sleep 0.3
click_advance 4
store
e2e_check "two events recorded" e2e_becomes 2 record_byte $last 43
e2e_check "A pressed first" e2e_becomes "65 1" event_press $last 0
e2e_check "then released, 30 ms preset after it" e2e_becomes "65 2 30" event_of $last 1
e2e_check "the recorded macro plays once" e2e_becomes "0 1" repeat_of $last

# Modify Delay on line 1 (the pause after event 0), type 250, Enter.
right_click_line 1
choose_item 2
xdotool type --delay 80 250; xdotool key Return
sleep 0.5
store
e2e_check "the pause edited in place is stored" e2e_becomes "65 1 250" event_of $last 0

# Escape leaves it as it was.
right_click_line 1
choose_item 2
xdotool type --delay 80 999; xdotool key Escape
sleep 0.5
store
e2e_check "Escape keeps the pause" [ "$(event_of $last 0)" = "65 1 250" ]

# Add Backward > Left Button > Down after event 0, then Delete event 0.
right_click_line 0
xdotool mousemove $((MENU_X + 30)) $((MENU_Y + 3 + 1 * 20 + 10)); sleep 0.6        # Add Backward
xdotool mousemove $((MENU_X + 140)) $((MENU_Y + 3 + 1 * 20 + 10)); sleep 0.6      # its submenu: Left Button
xdotool mousemove $((MENU_X + 260)) $((MENU_Y + 3 + 1 * 20 + 10)); sleep 0.6      # its submenu: Down
xdotool click 1; sleep 0.6
store
e2e_check "a left-button press was added after event 0" e2e_becomes 3 record_byte $last 43 && \
    e2e_check "with 30 ms after it" e2e_becomes "240 1 30" event_of $last 1

right_click_line 0
choose_item 3
store
e2e_check "Delete removed event 0" e2e_becomes 2 record_byte $last 43 && \
    e2e_check "the added press is first now" e2e_becomes "240 1" event_press $last 0

e2e_end
