#!/bin/bash
# The device link end to end: the real program under Wine with the simulated
# mouse. Start-up push, activation and a DPI step by clicking, unplugging
# (the program stays), and the release report when the window is closed.
# e2e-arch: i686 x86_64
source "$(dirname "$0")/lib.sh"
e2e_begin device_e2e

FACTORY_PUSH="07 10 01 01
07 10 02 02
07 10 03 03
07 10 05 05
07 10 04 04
07 10 06 1F
07 10 09 09
07 10 07 07
07 11 00 00
07 09 00 90"

logged() { tr -d '\r' <"$E2E_LOG"; }
ini_value() {  # section key: the value in the program folder's config.ini
    tr -d '\r' <"$E2E_DIR/config.ini" | awk -v s="[$1]" -v k="$2" '
        /^\[/ { insec = ($0 == s); next }
        insec { n = index($0, "="); if (n && substr($0, 1, n - 1) == k) { print substr($0, n + 1); exit } }'
}
# Waits up to 5 s for the recorded reports to reach a count.
wait_reports() {
    local i
    for i in $(seq 50); do
        [ "$(ctl reports | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
window_shot() { import -window "$E2E_WID" "$1" 2>/dev/null; }
same_image() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }

# Start-up with the installed factory profile.
e2e_start_program
e2e_check "start-up sends the ten reports of the factory profile, in order" [ "$(ctl reports)" = "$FACTORY_PUSH" ]
e2e_check "the report log holds the same ten reports" [ "$(logged)" = "$FACTORY_PUSH" ]

# While the driver waits the prompt's button number blinks; once it is
# active the status line is steady. Checked only when the window draws it.
window_shot "$E2E_DIR/wait1.png"
sleep 0.6
window_shot "$E2E_DIR/wait2.png"
blinking=1
same_image "$E2E_DIR/wait1.png" "$E2E_DIR/wait2.png" && blinking=0

# First click: the activation report. Nothing goes to the mouse.
ctl clear >/dev/null
ctl click 6 >/dev/null
sleep 1
e2e_check "the activation click sends no report to the mouse" [ -z "$(ctl reports)" ]
if [ $blinking = 1 ]; then
    sleep 0.6
    window_shot "$E2E_DIR/active1.png"
    sleep 1.2
    window_shot "$E2E_DIR/active2.png"
    e2e_check "after activation the status line stops blinking" same_image "$E2E_DIR/active1.png" "$E2E_DIR/active2.png"
    e2e_check "and differs from the waiting prompt" bash -c "! compare -metric AE '$E2E_DIR/active1.png' '$E2E_DIR/wait1.png' null: 2>/dev/null"
else
    e2e_log "the window draws no blinking prompt yet: status line not checked"
fi

# Second click: button 6 is a DPI cycle button, level 0 -> 1 (code 2).
ctl click 6 >/dev/null
wait_reports 1
e2e_check "the second click steps the DPI level and sends its report" [ "$(ctl reports)" = "07 09 01 A0" ]
e2e_check "and saves DPI_LEVEL of profile 1" e2e_becomes 1 ini_value Config1 DPI_LEVEL
ctl click 6 >/dev/null
wait_reports 2
e2e_check "a third click steps on to level 2" [ "$(ctl reports | tail -1)" = "07 09 02 C0" ]

# Unplugging keeps the program, and sends nothing (no release report).
ctl unplug >/dev/null
sleep 1
e2e_check "unplugging the mouse keeps the program running" e2e_program_running
e2e_check "with no release report" bash -c "! tr -d '\r' <'$E2E_LOG' | grep -q '^07 20'"
e2e_stop_program

# Closing the window sends the release report last. The installed profile
# again, without the DPI steps saved above.
rm -f "$E2E_LOG"
cp "$KDX_PROGRAM_DIR/config.ini" "$E2E_DIR/config.ini"
e2e_start_program
wait_reports 10
xdotool windowfocus --sync "$E2E_WID" 2>/dev/null
xdotool key --clearmodifiers alt+F4
e2e_check "closing the window ends the program" e2e_wait_exit 15
e2e_check "and sends 07 20 00 00 as the last report" [ "$(logged | tail -1)" = "07 20 00 00" ]
e2e_check "after the start-up push" [ "$(logged | head -10)" = "$FACTORY_PUSH" ]

e2e_end
