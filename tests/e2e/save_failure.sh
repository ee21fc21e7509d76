#!/bin/bash
# Saves under adversity, with the real programs under Wine:
# - kdxctl.exe reads and writes a config.ini under a folder whose name is not
#   ASCII (its arguments come as UTF-16);
# - another process holds config.ini open without sharing it for 100 ms while
#   a DPI press saves: the save waits for it and lands, and nobody is told;
# - a read-only config.ini: DPI presses keep working while the "could not be
#   saved" box is up; twenty presses that cycle through every level (back to
#   the stored one, a save that changes nothing, again and again) still make
#   one box for the episode; OK closes it; a save that succeeds again ends
#   the episode, and the next failure brings one new box.
source "$(dirname "$0")/lib.sh"
e2e_begin save_failure
HOLDER=$(e2e_helper holder)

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
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
# Waits up to 3 s for the DPI level of profile 1 in config.ini to differ.
wait_level_change() {  # old value
    local i
    for i in $(seq 30); do
        [ "$(e2e_ini Config1 DPI_LEVEL)" != "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# kdxctl.exe with a --config under "Jörg 用户".
OTHER="$E2E_DIR/J$(printf '\xc3\xb6')rg $(printf '\xe7\x94\xa8\xe6\x88\xb7')"
mkdir -p "$OTHER"
cp "$E2E_DIR/config.ini" "$OTHER/config.ini"
shown=$(cd "$E2E_DIR" && LC_ALL=C.UTF-8 wine kdxctl.exe profile show --config "$(winpath "$OTHER/config.ini")" 1 2>&1 | tr -d '\r')
e2e_check "kdxctl.exe reads --config under a folder named Jörg 用户" grep -qx 'K1=1' <<<"$shown"
(cd "$E2E_DIR" && LC_ALL=C.UTF-8 wine kdxctl.exe app add --config "$(winpath "$OTHER/config.ini")" game.exe 3 >/dev/null 2>&1)
e2e_check "and writes it" grep -q '^Rule1=3,game.exe$' <(e2e_as_text "$OTHER/config.ini")

# A config.ini held open by another process for 100 ms while a press saves.
e2e_start_program
wait_reports 10         # the start-up push has armed the activation
ctl click 6 >/dev/null  # activates the driver
sleep 0.5
level=$(e2e_ini Config1 DPI_LEVEL)
held=$(wine "$HOLDER" file "$(winpath "$E2E_DIR/config.ini")" 100 "$E2E_PORT" 6 2>/dev/null | tr -d '\r' | tr '\n' ' ')
e2e_check "another process held config.ini unshared through a press, unchanged ($held)" [ "$held" = "held kept " ]
wait_level_change "$level"
e2e_check "the press's save waited for it and landed" [ "$(e2e_ini Config1 DPI_LEVEL)" != "$level" ]
sleep 0.5
e2e_check "and nobody was told of a failure" [ "$(boxes)" -eq 0 ]
e2e_stop_program

chmod a-w "$E2E_DIR/config.ini"
BEFORE=$(cat "$E2E_DIR/config.ini")
e2e_start_program
e2e_check "the program starts on a read-only config.ini" [ -n "$E2E_WID" ]
# The start-up push could not save: one box for it.
wait_boxes 1
ctl click 6 >/dev/null  # activates the driver
sleep 0.5
ctl clear >/dev/null
# The box may still be up: presses go on all the same. Four levels are
# enabled: twenty presses cycle through them five times.
for i in $(seq 20); do ctl click 6 >/dev/null; done
wait_reports 20
e2e_check "DPI presses reach the mouse while a save-failure box is up" [ "$(ctl reports | wc -l)" -eq 20 ]
sleep 1.5
e2e_check "one box for the whole episode, through twenty presses that cycle all levels" [ "$(boxes)" -eq 1 ]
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
