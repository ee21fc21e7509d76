#!/bin/bash
# The recorder's witness under Wine: a recording during which the keyboard
# hook is removed behind the program's back (as Windows does when the hook's
# thread is slow) goes on, the keys typed while it was gone are in the macro
# and the status line says the hook was put back. Keys sent by a program
# (SendInput) are left out unless "Include keys sent by programs" is on.
#
# What this proves and what not: Wine never removes a hook by itself, so the
# program removes it on a test message (honoured only with the simulated
# mouse). xdotool's keys reach Wine as typed keys (no LLKHF_INJECTED) and
# raw input reports them; SendInput's keys carry LLKHF_INJECTED in the hook,
# but Wine's raw input names a device for them too, so raw input cannot tell
# them from typed keys here (on Windows they come from no device).
source "$(dirname "$0")/lib.sh"
e2e_begin recorder_witness

PROBE=$(e2e_helper window_probe)
probe() { wine "$PROBE" "$@" 2>/dev/null | tr -d '\r'; }
WM_TEST_REMOVE_KEYBOARD_HOOK=0x8350   # WM_APP + 0x350
HOOK_PUT_BACK="Windows stopped the keyboard hook; it is back, no key lost"

# "key action" of each event of record $1, one a line.
events_of() {
    local n k
    n=$(e2e_macro_byte "$1" 43)
    for k in $(seq 0 $((n - 1))); do e2e_macro_event "$1" "$k" | cut -d' ' -f1,2; done
}
typed() { local k; for k in "$@"; do xdotool keydown "$k"; sleep 0.08; xdotool keyup "$k"; sleep 0.08; done; }
store() { e2e_click_area advance 5; sleep 0.6; }
# The status line as a screen reader reads it holds the recorder's note.
shows_note() { acc list KORVIX3 | cut -f4 | grep -qxF "$HOOK_PUT_BACK"; }
not() { ! "$@"; }

e2e_start_program || { e2e_end; exit 1; }
e2e_click_area main 10   # the advanced page, on its last macro
sleep 0.5
last=$(( $(e2e_macro_value macroNum) - 1 ))
e2e_acc_start

e2e_click_area advance 4   # Record
sleep 0.5
typed a
e2e_check "the test message removes the hook" [ "$(probe send KORVIX3 $WM_TEST_REMOVE_KEYBOARD_HOOK 0 0)" = 1 ]
# Another program's window in front takes them, as it would on Windows.
FRONT=$(e2e_helper front_window)
cp "$FRONT" "$E2E_DIR/Notes.exe"
(cd "$E2E_DIR" && wine Notes.exe >/dev/null 2>&1 &)
for _ in $(seq 100); do FRONT_WID=$(xdotool search --name '^Notes.exe$' 2>/dev/null | head -1); [ -n "$FRONT_WID" ] && break; sleep 0.1; done
e2e_check "another window is in front" [ -n "${FRONT_WID:-}" ]
xdotool windowactivate --sync "$FRONT_WID" 2>/dev/null || xdotool mousemove --window "$FRONT_WID" 100 100 click 1
sleep 0.5
typed b c
sleep 1   # the witness waits 200 ms for hook calls that never come
e2e_check "the status line says the hook was put back" shows_note
typed d
# A program's keys: left out, and passed on.
probe keys KORVIX3 0x45
sleep 0.5
e2e_click_area advance 4   # Stop
sleep 0.5
e2e_check "the status line is back to the driver's" not shows_note
store
e2e_log "events: $(events_of $last | tr "\n" " ")"
e2e_check "the keys before, while and after the hook was gone, and no program's key" \
    [ "$(events_of $last | tr '\n' ' ')" = "65 1 65 2 66 1 66 2 67 1 67 2 68 1 68 2 " ]
e2e_check "the keys typed while it was gone keep their own pause" [ "$(e2e_macro_event $last 3 | cut -d' ' -f3)" -lt 400 ]

# With the switch on, a program's keys are recorded too.
e2e_click_area advance 22
sleep 0.5
e2e_check "the switch is saved in its own key" e2e_ini_is MacroRecording IncludeInjected 1
e2e_click_area advance 4
sleep 0.5
probe keys KORVIX3 0x45
sleep 0.5
e2e_click_area advance 4
sleep 0.5
store
e2e_check "a program's key is recorded when chosen" [ "$(events_of $last | tr '\n' ' ')" = "69 1 69 2 " ]

e2e_acc_stop
e2e_stop_program
e2e_end
