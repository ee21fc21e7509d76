#!/bin/bash
# The program that lives in the tray: started without the mouse, the mouse
# plugged, unplugged and plugged again, a lock and an unlock, a resume, and
# the start to the tray (/tray) with no window shown.
# e2e-arch: i686 x86_64
source "$(dirname "$0")/lib.sh"
e2e_begin resident

PROBE=$(e2e_helper window_probe)
probe() { wine "$PROBE" "$@" 2>/dev/null | tr -d '\r'; }
# The status line as a screen reader reads it (the static text of the tree).
status_line() { wine "$E2E_ACC_CLIENT" list KORVIX3 2>/dev/null | tr -d '\r' | awk -F'\t' '$2 == 41 { print $4; exit }'; }
count_windows() { xdotool search --name "^$1\$" 2>/dev/null | wc -l; }
NOT_CONNECTED="KORVIX3 not connected,waiting for the mouse..."

# Waits up to 10 s for the first report, then for the retries' time (2 s and
# more) to pass: prints every report that arrived.
reports_after_settling() {
    local i
    for i in $(seq 100); do
        [ -n "$(ctl reports)" ] && break
        sleep 0.1
    done
    sleep 2
    ctl reports
}
# Exactly one push of what config.ini's Config6 (the section of the last
# push) holds.
one_push() { [ "$(reports_after_settling)" = "$(e2e_expected_push Config6)" ]; }
nothing_sent_for() { sleep "$1"; [ -z "$(ctl reports)" ]; }
status_is() {
    local i
    for i in $(seq 20); do
        [ "$(status_line)" = "$1" ] && return 0
        sleep 0.25
    done
    return 1
}

e2e_start_program KORVIX3_SIMULATED_MOUSE_START=unplugged || { e2e_end; exit 1; }
sleep 1
e2e_check "without the mouse no message box appears" [ "$(count_windows KDX_Lumo)" -eq 0 ]
e2e_check "the window is shown" [ "$(probe visible KORVIX3)" = 1 ]
e2e_check "its status line says the mouse is not connected" status_is "$NOT_CONNECTED"
e2e_check "nothing was sent" [ -z "$(ctl reports)" ]

ctl plug >/dev/null
e2e_check "plugging the mouse in brings exactly one push of the current profile" one_push
e2e_check "which asks for the activation click" status_is "Configuration done,click key [6] to start driver"

ctl clear >/dev/null
ctl unplug >/dev/null
sleep 1
e2e_check "unplugging leaves the program running" e2e_program_running
e2e_check "with its window" [ "$(count_windows KORVIX3)" -eq 1 ]
e2e_check "which says the mouse is not connected" status_is "$NOT_CONNECTED"
e2e_check "and sends nothing (no release report)" [ -z "$(ctl reports)" ]

ctl plug >/dev/null
e2e_check "plugging it in again brings exactly one push" one_push

ctl clear >/dev/null
# WM_WTSSESSION_CHANGE with WTS_SESSION_LOCK; WM_POWERBROADCAST with
# PBT_APMSUSPEND and PBT_APMPOWERSTATUSCHANGE.
probe send KORVIX3 0x2B1 7 1 0x218 4 0 0x218 0xA 0 >/dev/null
e2e_check "a lock, a suspend and a power status change send nothing" nothing_sent_for 1.5
probe send KORVIX3 0x2B1 8 1 >/dev/null   # WTS_SESSION_UNLOCK
e2e_check "an unlock brings exactly one push" one_push

ctl clear >/dev/null
# PBT_APMRESUMEAUTOMATIC and PBT_APMRESUMESUSPEND, together as after a wake-up.
probe send KORVIX3 0x218 0x12 0 0x218 7 0 >/dev/null
e2e_check "the two broadcasts of a resume bring exactly one push" one_push
e2e_stop_program

# The start at sign-in: hidden, in the tray, pushing all the same.
rm -f "$E2E_LOG"
E2E_PORT=$(e2e_free_port)
(cd "$E2E_DIR" && KORVIX3_SIMULATED_MOUSE=$E2E_PORT KORVIX3_SIMULATED_MOUSE_LOG="$E2E_LOG" \
    wine KDX_Lumo.exe /tray >"$E2E_DIR/wine.out" 2>&1) &
E2E_PID=$!
# The control port answers once start-up has begun; the window exists by then.
started=0
for _ in $(seq 200); do
    (exec 3<>/dev/tcp/127.0.0.1/$E2E_PORT) 2>/dev/null && { started=1; break; }
    sleep 0.1
done
e2e_check "/tray starts the program" [ $started = 1 ]
never_shown() {
    local i
    for i in $(seq 10); do
        [ -z "$(xdotool search --onlyvisible --name '^KORVIX3$' 2>/dev/null)" ] || return 1
        sleep 0.2
    done
    [ "$(probe visible KORVIX3)" = 0 ]
}
e2e_check "with no visible window" never_shown
e2e_check "and still pushes the current profile" one_push
# Another sign-in start leaves it in the tray; a start by hand shows it.
(cd "$E2E_DIR" && KORVIX3_SIMULATED_MOUSE=$(e2e_free_port) timeout 30 wine KDX_Lumo.exe /tray >/dev/null 2>&1)
e2e_check "a second /tray start leaves it hidden" never_shown
(cd "$E2E_DIR" && KORVIX3_SIMULATED_MOUSE=$(e2e_free_port) timeout 30 wine KDX_Lumo.exe >/dev/null 2>&1)
shown() {
    local i
    for i in $(seq 25); do
        [ "$(probe visible KORVIX3)" = 1 ] && return 0
        sleep 0.2
    done
    return 1
}
e2e_check "starting it again shows the window" shown
e2e_check "which draws its status line" status_is "Configuration done,click key [6] to start driver"

e2e_end
