#!/bin/bash
# A profile shared with its macros, and a backup restored, end to end: in one
# program folder (A) a profile whose buttons play two macros is exported as a
# shared profile and everything is backed up (kdxctl.exe, the program's own
# code); the running program of another folder (B), whose table holds other
# macros (one under the same name), gets each file by a double-click: Wine's
# ShellExecute runs the command the file type names, a second KDX_Lumo.exe,
# which hands the file to the running one; that one asks, and Yes imports.
# The buttons then play A's macros on the simulated mouse, and the restore
# sends the restored current profile to the mouse exactly once.
source "$(dirname "$0")/lib.sh"
e2e_begin shared_profiles

BUILD_DIR=${KDX_BUILD_DIR:-$E2E_ROOT/build}
KDXCTL=$BUILD_DIR/native/kdxctl
LOGGER=$(e2e_helper key_logger)
KEYS=$E2E_DIR/keys.log
A=$(mktemp -d /tmp/kdx-e2e-from-XXXXXX)
cp -r "$KDX_PROGRAM_DIR"/. "$A"/

macro() {  # folder name key: adds a macro typing the key once
    printf 'KDX_Lumo macro\nname=%s\n%s down 20\n%s up 20\n' "$2" "$3" "$3" >"$1/macro.txt"
    "$KDXCTL" macro import --file "$1/Macro.dat" "$1/macro.txt" | sed -n 's/^added macro \([0-9]*\):.*/\1/p'
}
# A profile section as an exported profile file holds it, into profile N.
profile() {  # folder N K1..K8
    local folder=$1 n=$2 b=1 code
    shift 2
    { printf '[Config7]\r\n'
      for code in "$@"; do printf 'K%d=%d\r\n' $b "$code"; b=$((b + 1)); done
      printf 'DPI_LEVEL=1\r\nWHEEL_STATUS=0\r\nDPI_SET1=1\r\nDPI_SET_EN1=1\r\nDPI_SET2=3\r\nDPI_SET_EN2=1\r\n'
      printf 'DPI_SET3=4\r\nDPI_SET_EN3=1\r\nDPI_SET4=0\r\nDPI_SET_EN4=1\r\nLED_STATUS=2\r\n'
    } >"$folder/plain.ini"
    "$KDXCTL" profile import --yes --config "$folder/config.ini" "$folder/plain.ini" "$n" >/dev/null
}

# A: alpha types X, beta types Y, on buttons 3 and 4 of profile 1.
alpha=$(macro "$A" alpha X)
beta=$(macro "$A" beta Y)
profile "$A" 1 1 2 $((41 + alpha)) $((41 + beta)) 4 6 13 11
# B: other macros, one also named alpha (it types Z).
macro "$E2E_DIR" gamma G >/dev/null
b_alpha=$(macro "$E2E_DIR" alpha Z)
b_count=$("$KDXCTL" macro show "$E2E_DIR/Macro.dat" | grep -c 'repeatMode=')
profile "$E2E_DIR" 1 1 2 $((41 + b_alpha)) 3 4 6 13 11

A_WIN=$(winepath -w "$A")
wine "$A/kdxctl.exe" profile export --share --config "$A_WIN\\config.ini" 1 "$A_WIN\\friend.kdxprofile" >/dev/null 2>&1
e2e_check "kdxctl.exe exports A's profile 1 with its two macros" \
    [ "$(grep -c '^[0-9]*=[0-9]\{3192\}' <(tr -d '\r' <"$A/friend.kdxprofile"))" = 2 ]

# The file types, as the installer registers them but where Wine's
# ShellExecute looks (the machine's classes): opened by B's program.
B_EXE="$(winepath -w "$E2E_DIR")\\KDX_Lumo.exe"
register() {  # extension class
    wine reg add "HKLM\\Software\\Classes\\$1" /ve /d "$2" /f >/dev/null 2>&1
    wine reg add "HKLM\\Software\\Classes\\$2\\shell\\open\\command" /ve /d "\"$B_EXE\" \"%1\"" /f >/dev/null 2>&1
}
unregister() {
    local key
    for key in .kdxprofile .kdxbackup KDX_Lumo.Profile KDX_Lumo.Backup; do
        wine reg delete "HKLM\\Software\\Classes\\$key" /f >/dev/null 2>&1
    done
}
register .kdxprofile KDX_Lumo.Profile
register .kdxbackup KDX_Lumo.Backup

keys() { [ -f "$KEYS" ] && tr -d '\r' <"$KEYS"; }
wait_for() {  # seconds command...: until the command holds
    local i limit=$(( $1 * 10 ))
    shift
    for i in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
    return 1
}
reports_are() { [ "$(ctl reports | wc -l)" -ge "$1" ]; }
# The program's question (a box captioned with its name), answered Yes.
answer_yes() {
    local box
    wait_for 20 eval '[ -n "$(xdotool search --onlyvisible --name "^KDX_Lumo$" 2>/dev/null | head -1)" ]' || return 1
    box=$(xdotool search --onlyvisible --name '^KDX_Lumo$' | head -1)
    e2e_screenshot "$E2E_DIR/question-$1.png"
    xdotool windowactivate --sync "$box" 2>/dev/null
    xdotool key Return
}
double_click() { (cd "$A" && wine start /unix "$1" >/dev/null 2>&1 &); }

e2e_start_program
(cd "$E2E_DIR" && wine "$LOGGER" "$(winepath -w "$KEYS")" >/dev/null 2>&1) &
LOGGER_PID=$!
e2e_check "the key logger watches the system's input" wait_for 20 eval 'keys | grep -qx "ready hooks"'
ctl clear >/dev/null

# --- the shared profile -------------------------------------------------------
double_click "$A/friend.kdxprofile"
e2e_check "a double-click on the shared profile makes the running program ask" answer_yes import
e2e_check "Yes sends the imported profile to the mouse" wait_for 10 reports_are 10
# The saver thread writes the files a moment after the push.
pushed_is() { [ "$(ctl reports)" = "$(e2e_expected_push "$1")" ]; }
e2e_check "the push is the imported profile, saved as profile 1" wait_for 5 pushed_is Config1
e2e_check "B's table gained both macros, A's alpha under a new name" \
    [ "$("$KDXCTL" macro show "$E2E_DIR/Macro.dat" | grep -c 'repeatMode=')" = $((b_count + 2)) ]
e2e_check "and B's own alpha is still there" \
    bash -c "'$KDXCTL' macro show '$E2E_DIR/Macro.dat' | grep -q \"^$b_alpha	alpha	\""
e2e_check "no journal is left" [ ! -e "$E2E_DIR/config.ini.journal" ]

logger=$(xdotool search --name '^key_logger$' 2>/dev/null | head -1)
[ -n "$logger" ] && xdotool windowactivate --sync "$logger" 2>/dev/null
ctl click 3 >/dev/null  # the activation click the push asked for
sleep 0.5
ctl click 3 >/dev/null
e2e_check "button 3 plays A's alpha (X)" wait_for 5 eval 'keys | grep -qx "up 58"'
ctl click 4 >/dev/null
e2e_check "button 4 plays A's beta (Y)" wait_for 5 eval 'keys | grep -qx "up 59"'
e2e_check "nothing of B's alpha (Z) was typed" bash -c "! grep -q ' 5A' '$KEYS'"

# --- the backup -----------------------------------------------------------------
# A's profile 2 is the one in use there.
profile "$A" 2 2 1 5 3 4 6 $((41 + beta)) 11
sed -i 's/^CurConfig=1\r$/CurConfig=2\r/' "$A/config.ini"
wine "$A/kdxctl.exe" backup --config "$A_WIN\\config.ini" "$A_WIN\\all.kdxbackup" >/dev/null 2>&1
e2e_check "kdxctl.exe backs up A" grep -q '^File=backup' <(tr -d '\r' <"$A/all.kdxbackup")
ctl clear >/dev/null
double_click "$A/all.kdxbackup"
e2e_check "a double-click on the backup makes the running program ask" answer_yes restore
e2e_check "Yes sends the restored profile in use to the mouse" wait_for 10 reports_are 10
sleep 2
e2e_check "exactly once: ten reports" [ "$(ctl reports | wc -l)" = 10 ]
e2e_check "B's profile in use is A's profile 2" e2e_ini_is Init CurConfig 2
e2e_check "the push is that profile" wait_for 5 pushed_is Config2
e2e_check "B's macros are A's" \
    [ "$("$KDXCTL" macro show "$E2E_DIR/Macro.dat")" = "$("$KDXCTL" macro show "$A/Macro.dat")" ]
e2e_screenshot "$E2E_DIR/restored.png"

kill "$LOGGER_PID" 2>/dev/null
unregister
rm -rf "$A"
e2e_end
