#!/bin/bash
# Macros playing beside the listener, end to end: the real program under Wine
# with the simulated mouse, and a small program that notes every key that
# reaches the system. While a macro sits in a long pause a DPI button's report
# still reaches the mouse at once; a second press of the macro's button stops
# it and releases every key it held; a repeat-until-stopped macro runs until
# its button is pressed again. The macros come in as text through kdxctl.
source "$(dirname "$0")/lib.sh"
e2e_begin macro_playback

BUILD_DIR=${KDX_BUILD_DIR:-$E2E_ROOT/build}
KDXCTL=$BUILD_DIR/native/kdxctl
LOGGER=$(e2e_helper key_logger)
KEYS=$E2E_DIR/keys.log

# Two macros: one that holds left Shift and A through a 3 s pause, one that
# types B until it is stopped (its count of 2 is what an older version plays).
printf 'KDX_Lumo macro\nname=hold\nLSHIFT down 0\nA down 3000\nA up 0\nLSHIFT up 0\n' >"$E2E_DIR/hold.txt"
printf 'KDX_Lumo macro\nname=spam\nmode=until-stopped\ncount=2\nB down 20\nB up 20\n' >"$E2E_DIR/spam.txt"
hold=$("$KDXCTL" macro import --file "$E2E_DIR/Macro.dat" "$E2E_DIR/hold.txt" | sed -n 's/^added macro \([0-9]*\):.*/\1/p')
spam=$("$KDXCTL" macro import --file "$E2E_DIR/Macro.dat" "$E2E_DIR/spam.txt" | sed -n 's/^added macro \([0-9]*\):.*/\1/p')
e2e_check "kdxctl adds both macros to Macro.dat" [ -n "$hold" ] && [ -n "$spam" ]

# Buttons 3 and 4 of profile 1 play them (macro i is function code 41 + i).
set_key() {  # section key value, in place, keeping the file's line ends
    awk -v s="[$1]" -v k="$2" -v v="$3" '
        { line = $0; sub(/\r$/, "", line) }
        line ~ /^\[/ { insec = (line == s) }
        insec && index(line, k "=") == 1 { print k "=" v "\r"; next }
        { print }' "$E2E_DIR/config.ini" >"$E2E_DIR/config.tmp" && mv "$E2E_DIR/config.tmp" "$E2E_DIR/config.ini"
}
set_key Config1 K3 $((41 + hold))
set_key Config1 K4 $((41 + spam))

keys() { [ -f "$KEYS" ] && tr -d '\r' <"$KEYS"; }
count_of() { keys | grep -cx "$1"; }
wait_key() {  # line [seconds]: waits until the log holds it
    local i
    for i in $(seq $(( ${2:-5} * 20 ))); do
        keys | grep -qx "$1" && return 0
        sleep 0.05
    done
    return 1
}
wait_reports() {  # count [seconds]
    local i
    for i in $(seq $(( ${2:-5} * 20 ))); do
        [ "$(ctl reports | wc -l)" -ge "$1" ] && return 0
        sleep 0.05
    done
    return 1
}

e2e_start_program
(cd "$E2E_DIR" && wine "$LOGGER" "$(winepath -w "$KEYS")" >/dev/null 2>&1) &
LOGGER_PID=$!
e2e_check "the key logger watches the system's input" wait_key "ready hooks" 20
logger=$(xdotool search --name '^key_logger$' 2>/dev/null | head -1)
[ -n "$logger" ] && xdotool windowactivate --sync "$logger" 2>/dev/null

ctl click 3 >/dev/null  # the activation click
sleep 0.5
ctl clear >/dev/null

# The hold macro: both keys go down, then it sits in its 3 s pause.
ctl click 3 >/dev/null
e2e_check "the macro presses its keys" wait_key "down 41" 5
e2e_check "in order" [ "$(keys | grep -v ready | head -2 | tr '\n' ' ')" = "down A0 down 41 " ]
ctl click 6 >/dev/null
e2e_check "a DPI button's report reaches the mouse while the macro pauses" wait_reports 1 1
e2e_check "the DPI report is the step to level 2" [ "$(ctl reports)" = "07 09 01 A0" ]
e2e_check "and the macro still holds its keys" [ "$(count_of 'up 41')" = 0 ]

# A second press of its button stops it and lets go of both keys, newest first.
ctl click 3 >/dev/null
e2e_check "a second press releases A at once" wait_key "up 41" 1
e2e_check "and left Shift" wait_key "up A0" 1
e2e_check "A first, then Shift" [ "$(keys | grep '^up' | tr '\n' ' ')" = "up 41 up A0 " ]
sleep 3.2
e2e_check "nothing more is typed once the pause would have ended" [ "$(keys | grep -vc ready)" = 4 ]

# Repeat until stopped: it runs well past its count until pressed again.
ctl click 4 >/dev/null
sleep 1.5
e2e_check "a repeat-until-stopped macro runs on past its count" [ "$(count_of 'down 42')" -ge 5 ]
ctl click 4 >/dev/null
sleep 0.5
typed=$(keys | grep -c ' 42$')
sleep 1
e2e_check "until its button is pressed again" [ "$(keys | grep -c ' 42$')" = "$typed" ]
e2e_check "with every B released" [ "$(count_of 'down 42')" = "$(count_of 'up 42')" ]
e2e_check "the last event of B is its release" [ "$(keys | grep ' 42$' | tail -1)" = "up 42" ]

kill "$LOGGER_PID" 2>/dev/null
e2e_end
