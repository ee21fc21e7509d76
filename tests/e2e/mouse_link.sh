#!/bin/bash
# The mouse's link end to end, with the simulated mouse behaving as Windows'
# HID class driver does: another program holding the feature collection, a
# report the mouse refuses, a bus crowded with other devices, a second
# KORVIX3, and every handle of the mouse closed when the program ends.
source "$(dirname "$0")/lib.sh"
e2e_begin mouse_link

# Waits up to 8 s until the mouse ($2, default 1) has taken $1 reports.
wait_reports() {
    local i
    for i in $(seq 80); do
        [ "$(ctl reports "${2:-1}" | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
handles() { ctl handles; }
no_faults() { [ -z "$(ctl faults)" ]; }
fresh_copy() {
    rm -f "$E2E_LOG"
    cp "$KDX_PROGRAM_DIR/config.ini" "$E2E_DIR/config.ini"
}
# The activation click, then a press of button 6 (a DPI cycle): the mouse
# must get one DPI report for it, not one per read handle.
one_dpi_step() {
    ctl clear >/dev/null
    ctl click 6 >/dev/null
    sleep 0.5
    ctl click 6 >/dev/null
    wait_reports 1
    sleep 1
    [ "$(ctl reports)" = "07 09 01 A0" ]
}

# The installed profile's push.
FACTORY_PUSH=$(e2e_expected_push "Config$(e2e_ini Init CurConfig)")

# Another program holds the feature collection when the mouse arrives: its
# read-write open is refused, an open without access rights takes the push.
e2e_start_program KORVIX3_SIMULATED_MOUSE_START=unplugged
ctl hold-feature >/dev/null
ctl plug >/dev/null
wait_reports 10
e2e_check "held feature collection: the push still reaches the mouse" [ "$(ctl reports)" = "$FACTORY_PUSH" ]
e2e_check "through a feature-only handle, beside the read handle" \
    [ "$(handles)" = "$(printf 'mouse1 FF00 read\nmouse1 FF01 feature-only\n2 open')" ]
e2e_check "a press is carried out once" one_dpi_step
e2e_check "and saved once" e2e_ini_is Config1 DPI_LEVEL 1
e2e_check "nothing Windows would not allow" no_faults
e2e_stop_program

# The first report of a re-apply refused: the try fails, the link is
# opened anew, and the second try delivers the whole profile.
fresh_copy
e2e_start_program
wait_reports 10
ctl clear >/dev/null
ctl refuse 1 >/dev/null
ctl unplug >/dev/null
sleep 0.5
ctl plug >/dev/null
wait_reports 19
e2e_check "a refused report: the re-apply's second try delivers the profile" \
    [ "$(ctl reports | tail -10)" = "$FACTORY_PUSH" ]
e2e_check "after the nine the first try got through" [ "$(ctl reports | wc -l)" -eq 19 ]
e2e_check "on one whole link" [ "$(handles | tail -1)" = "2 open" ]
e2e_stop_program

# 150 other HID interfaces before the mouse.
fresh_copy
e2e_start_program KORVIX3_SIMULATED_MOUSE_START=unplugged
ctl crowd 150 >/dev/null
ctl plug >/dev/null
wait_reports 10
e2e_check "behind 150 other interfaces the mouse is found" [ "$(ctl reports)" = "$FACTORY_PUSH" ]
e2e_stop_program

# A second KORVIX3: left alone when it comes and when it goes.
fresh_copy
e2e_start_program
wait_reports 10
ctl second >/dev/null
sleep 1.5
e2e_check "a second mouse arriving gets nothing" [ -z "$(ctl reports 2)" ]
e2e_check "and the one in use no second push" [ "$(ctl reports | wc -l)" -eq 10 ]
ctl unplug 2 >/dev/null
sleep 1
e2e_check "its removal keeps the program" e2e_program_running
e2e_check "and the link to the first mouse" \
    [ "$(handles)" = "$(printf 'mouse1 FF00 read\nmouse1 FF01 write\n2 open')" ]
e2e_check "whose press is carried out once" one_dpi_step

# The program's end closes every handle: counted once the close sequence
# has run, just before the process goes.
(ctl wait-exit >"$E2E_DIR/at_exit.txt") &
waiter=$!
sleep 0.5
xdotool windowfocus --sync "$E2E_WID" 2>/dev/null
xdotool key --clearmodifiers alt+F4
e2e_check "closing the window ends the program" e2e_wait_exit 15
wait "$waiter"
e2e_check "with no handle of the mouse left open" [ "$(cat "$E2E_DIR/at_exit.txt")" = "0 open" ]
e2e_check "after the release report" [ "$(tr -d '\r' <"$E2E_LOG" | tail -1)" = "07 20 00 00" ]

e2e_end
