#!/bin/bash
# A read-only config.ini: DPI presses on the mouse keep working while the
# "could not be saved" box is up, the box comes once for the episode and names
# the file, and a save that succeeds again starts a new episode.
source "$(dirname "$0")/lib.sh"
e2e_begin save_failure

# Message boxes: captioned with the program's name.
boxes() { xdotool search --name '^KDX_Lumo$' 2>/dev/null | wc -l; }
wait_boxes() {  # count
    local i
    for i in $(seq 200); do
        [ "$(boxes)" -eq "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
wait_reports() {
    local i
    for i in $(seq 150); do
        [ "$(ctl reports | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

chmod a-w "$E2E_DIR/config.ini"
BEFORE=$(cat "$E2E_DIR/config.ini")
e2e_start_program
e2e_check "the program starts on a read-only config.ini" [ -n "$E2E_WID" ]
# The start-up push could not save: one box for it.
wait_boxes 1
ctl click 6 >/dev/null  # activates the driver
sleep 0.5
ctl clear >/dev/null
# The box may still be up: presses go on all the same.
for i in 1 2 3; do ctl click 6 >/dev/null; done
wait_reports 3
e2e_check "DPI presses reach the mouse while a save-failure box is up" [ "$(ctl reports | wc -l)" -eq 3 ]
sleep 1
e2e_check "one box for the whole episode" [ "$(boxes)" -eq 1 ]
e2e_screenshot "$E2E_DIR/box.png"
e2e_check "config.ini is untouched" [ "$(cat "$E2E_DIR/config.ini")" = "$BEFORE" ]

# Dismiss it: Return presses OK.
box=$(xdotool search --name '^KDX_Lumo$' | head -1)
[ -n "$box" ] && xdotool key --window "$box" Return
wait_boxes 0
e2e_check "OK closes the box" [ "$(boxes)" -eq 0 ]
ctl click 6 >/dev/null
sleep 1
e2e_check "no further box while saves keep failing" [ "$(boxes)" -eq 0 ]

# Writable again: the next press saves, and the next failure is a new episode.
chmod u+w "$E2E_DIR/config.ini"
ctl click 6 >/dev/null
for _ in $(seq 100); do [ "$(cat "$E2E_DIR/config.ini")" != "$BEFORE" ] && break; sleep 0.1; done
e2e_check "a press saves once the file is writable" [ "$(cat "$E2E_DIR/config.ini")" != "$BEFORE" ]
chmod a-w "$E2E_DIR/config.ini"
ctl click 6 >/dev/null
wait_boxes 1
e2e_check "a failure after a good save brings one new box" [ "$(boxes)" -eq 1 ]
e2e_stop_program
chmod u+w "$E2E_DIR/config.ini"
e2e_end
