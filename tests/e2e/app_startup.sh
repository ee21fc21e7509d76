#!/bin/bash
# Start-up and lifecycle of the real program: the window, the single
# instance, a start without the mouse, a missing skin file, Enter and Escape.
# e2e-arch: i686 x86_64
source "$(dirname "$0")/lib.sh"
e2e_begin app_startup

count_windows() { xdotool search --name "^$1\$" 2>/dev/null | wc -l; }

# Waits for a top-level window with this exact title; prints its id.
wait_window() {
    local i id
    for i in $(seq 100); do
        id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

e2e_start_program
e2e_check "main window titled KORVIX3 is shown" [ -n "$E2E_WID" ]
e2e_check "exactly one main window" [ "$(count_windows KORVIX3)" -eq 1 ]

# The control port: the start-up push, clearing, errors; the report log.
e2e_check "start-up pushed ten reports" [ "$(ctl reports | wc -l)" -eq 10 ]
e2e_check "the first report is button 1's" [ "$(ctl reports | head -1)" = "07 10 01 01" ]
e2e_check "the log file holds the same reports" [ "$(cat "$E2E_LOG" | tr -d '\r')" = "$(ctl reports)" ]
ctl clear >/dev/null
e2e_check "clear forgets the recorded reports" [ -z "$(ctl reports)" ]
e2e_check "an unknown command is answered with an error" bash -c "ctl_reply=\$(exec 7<>/dev/tcp/127.0.0.1/$E2E_PORT; printf 'fly\n' >&7; head -1 <&7); [[ \$ctl_reply == ERR* ]]"

xdotool key --window "$E2E_WID" Escape Return F10 2>/dev/null
sleep 1
e2e_check "Escape, Enter and F10 do not end the program" e2e_program_running

# A second start restores the first and ends by itself.
(cd "$E2E_DIR" && KORVIX3_SIMULATED_MOUSE=$(e2e_free_port) timeout 30 wine KDX_Lumo.exe >/dev/null 2>&1)
second=$?
e2e_check "a second start ends by itself" [ "$second" -eq 0 ]
e2e_check "the first instance keeps running with one window" \
    bash -c "[ $(count_windows KORVIX3) -eq 1 ] && kill -0 $E2E_PROGRAM_PID"
e2e_stop_program

# No mouse: the real HID bus under Wine has no KORVIX3. The program starts
# all the same, with no message, and waits for the mouse.
(cd "$E2E_DIR" && wine KDX_Lumo.exe >/dev/null 2>&1) &
E2E_PID=$!
main=$(wait_window KORVIX3)
e2e_check "without the mouse the main window still comes up" [ -n "$main" ]
sleep 1.5
e2e_check "with no message" [ "$(count_windows KDX_Lumo)" -eq 0 ]
e2e_check "and the program keeps running" e2e_program_running
e2e_stop_program

# A missing skin description file ends start-up after one message.
mv "$E2E_DIR/skins/skin_main_en.ini" "$E2E_DIR/skins/skin_main_en.ini.off"
(cd "$E2E_DIR" && KORVIX3_SIMULATED_MOUSE=$(e2e_free_port) wine KDX_Lumo.exe >/dev/null 2>&1) &
E2E_PID=$!
box=$(wait_window KDX_Lumo)
one_message() { [ -n "$box" ] && [ "$(count_windows KDX_Lumo)" -eq 1 ] && e2e_program_running; }
e2e_check "a missing skin file shows one message" one_message
xdotool key --window "$box" Return
e2e_check "and the program ends" e2e_wait_exit 10
mv "$E2E_DIR/skins/skin_main_en.ini.off" "$E2E_DIR/skins/skin_main_en.ini"
e2e_stop_program

e2e_end
