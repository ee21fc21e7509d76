#!/bin/bash
# Profiles that follow the application in front, end to end: a small window
# program started under two names (one in a folder with a Japanese name),
# each brought to the front with xdotool; the mouse must get exactly that
# profile's push. A shown main window and quick flicks switch nothing. The
# on-screen display after a DPI click. The rules dialog from the tray's
# command, by keyboard: what OK saves is in config.ini and holds after a
# restart; it is there within 300 ms of OK, by Enter and by a click, every
# time.
source "$(dirname "$0")/lib.sh"
e2e_begin app_profiles

BUILD_DIR=${KDX_BUILD_DIR:-$E2E_ROOT/build}
FRONT=$(e2e_helper front_window)
KDXCTL=$BUILD_DIR/native/kdxctl
GAME_DIR="$E2E_DIR/$(printf '\343\202\262\343\203\274\343\203\240')"  # ゲーム
mkdir -p "$GAME_DIR"
cp "$FRONT" "$E2E_DIR/shooter.exe"
cp "$FRONT" "$GAME_DIR/editor.exe"
cp "$FRONT" "$E2E_DIR/other.exe"
EDITOR_RULE="4,$(printf 'Z:%s\\editor.exe' "$GAME_DIR" | tr / '\\')"
"$KDXCTL" app add --config "$E2E_DIR/config.ini" shooter.exe 2
"$KDXCTL" app add --config "$E2E_DIR/config.ini" "${EDITOR_RULE#4,}" 4
e2e_check "the rules are written and enabled" [ "$("$KDXCTL" app list --config "$E2E_DIR/config.ini" | head -1)" = "Enabled=1" ]
e2e_check "a path in Japanese turns config.ini into UTF-16, not '?'" \
    [ "$(head -c 2 "$E2E_DIR/config.ini" | od -An -tx1 | tr -d ' ')" = fffe ]
e2e_check "and reads back whole" [ "$(e2e_ini AppProfiles Rule2)" = "$EDITOR_RULE" ]

ini() { e2e_ini "$@"; }
expected_push() { "$KDXCTL" reports --config "$E2E_DIR/config.ini" "$1"; }
# Waits up to $2 seconds (default 5) until the recorded reports are exactly $1.
reports_become() {
    local i
    for i in $(seq $(( ${2:-5} * 10 ))); do
        [ "$(ctl reports)" = "$1" ] && return 0
        sleep 0.1
    done
    e2e_log "reports seen instead: $(ctl reports | tr '\n' ',')"
    return 1
}
main_shown() { xdotool search --onlyvisible --name '^KORVIX3$' >/dev/null 2>&1; }
wait_hidden() {
    local i
    for i in $(seq 50); do main_shown || return 0; sleep 0.1; done
    return 1
}
# Starts a copy with its window made at x y (moved once it is up, Wine could
# put it back where it first placed it); false when it is not up there.
start_front() {  # name x y [folder]
    (cd "${4:-$E2E_DIR}" && wine "$1" "$2" "$3" >/dev/null 2>&1) &
    local i w="" at="" ax ay
    for i in $(seq 200); do
        w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        if [ -n "$w" ]; then
            at=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
            read -r ax ay <<<"$at"
            (( ${ax:-0} >= $2 && ${ax:-0} < $2 + 20 && ${ay:-0} >= $3 && ${ay:-0} < $3 + 40 )) && { sleep 0.3; return 0; }
        fi
        sleep 0.1
    done
    e2e_log "$1 is not up at $2,$3 (window '${w}' at '${at}')"
    return 1
}
# Brings a window to the front the way a user does: a click into it.
front() {  # x y
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool click 1
}
# Pixels near the bottom centre in the menus' blue-green, the display's fill
# (blended with whatever is behind it when the system fades windows).
osd_pixels() {
    convert "$1" -crop 400x200+440+760 +repage -fuzz 12% -fill white -opaque "rgb(0,120,153)" \
        -fill black +opaque white -format "%[fx:int(mean*w*h)]" info: 2>/dev/null
}
SHOOTER_AT="150 700"
EDITOR_AT="1050 700"

PROFILE2=$(expected_push 2)
PROFILE4=$(expected_push 4)
e2e_check "profiles 2 and 4 push differently" [ "$PROFILE2" != "$PROFILE4" ]

e2e_start_program
e2e_check "the shooter's window is up where the clicks go" start_front shooter.exe 20 600
e2e_check "so is the editor's" start_front editor.exe 920 600 "$GAME_DIR"

# The main window is shown: the user may be editing, nothing switches.
ctl clear >/dev/null
front $SHOOTER_AT
sleep 1.5
e2e_check "with the main window shown, a change of application switches nothing" [ -z "$(ctl reports)" ]
e2e_check "CurConfig stays 1" [ "$(ini Init CurConfig)" = 1 ]

# Hidden to the tray: the application in front gets its profile.
e2e_click_area main 13
wait_hidden
e2e_check "once the window is hidden the shooter's profile 2 is pushed, exactly" reports_become "$PROFILE2"
e2e_check "CurConfig follows to 2" e2e_ini_is Init CurConfig 2

ctl clear >/dev/null
front $EDITOR_AT
e2e_check "the editor (a full-path rule, in Japanese) gets exactly profile 4's ten reports" reports_become "$PROFILE4"
e2e_check "CurConfig follows to 4" e2e_ini_is Init CurConfig 4
e2e_check "ten reports, not more" [ "$(sleep 0.6; ctl reports | wc -l)" = 10 ]

ctl clear >/dev/null
front $SHOOTER_AT
e2e_check "back to the shooter: profile 2 again" reports_become "$PROFILE2"

# An alt-tab flick: the editor for a moment, then the shooter again.
ctl clear >/dev/null
xdotool mousemove $EDITOR_AT click 1 mousemove $SHOOTER_AT click 1
sleep 1.5
e2e_check "a flick through another application switches nothing" [ -z "$(ctl reports)" ]

# The on-screen display: profile 2 cycles the DPI levels on button 6. The
# first click activates the driver, the second steps the level.
focus_before=$(xdotool getwindowfocus 2>/dev/null)
ctl clear >/dev/null
ctl click 6 >/dev/null
sleep 0.5
ctl click 6 >/dev/null
sleep 0.4
e2e_screenshot "$E2E_DIR/osd.png"
osd_pixels=$(osd_pixels "$E2E_DIR/osd.png")
e2e_check "the display appears near the bottom centre after the DPI click" [ "${osd_pixels:-0}" -gt 500 ]
e2e_check "only the DPI report went out" [ "$(ctl reports | wc -l)" = 1 ]
e2e_check "the display took no focus" [ "$(xdotool getwindowfocus 2>/dev/null)" = "$focus_before" ]
sleep 2
e2e_screenshot "$E2E_DIR/osd-gone.png"
osd_pixels=$(osd_pixels "$E2E_DIR/osd-gone.png")
e2e_check "it has faded after two seconds" [ "${osd_pixels:-1}" -lt 50 ]

# The main window shown again (a second start restores it): the editor in
# front switches nothing while it shows.
(cd "$E2E_DIR" && KORVIX3_SIMULATED_MOUSE=$(e2e_free_port) timeout 30 wine KDX_Lumo.exe >/dev/null 2>&1)
sleep 1
ctl clear >/dev/null
front $EDITOR_AT
sleep 1.5
e2e_check "the main window shown again: nothing switches" [ -z "$(ctl reports)" ]

# The rules dialog, as the tray's "Application Profiles..." opens it: the
# running editor added by its name with profile 5, profile 3 for every
# other program, by keyboard alone; OK.
PROBE=$(e2e_helper window_probe)
resource_id() { awk -v n="$1" '$1 == "#define" && $2 == n { print $3 }' "$E2E_ROOT/src/base/win32/resource.h"; }
tray() { wine "$PROBE" command KORVIX3 "$(resource_id "$1")" >/dev/null 2>&1; }
keys() { local k; for k in "$@"; do xdotool key "$k"; sleep 0.2; done; }
# Opens the dialog from the tray and gives it the keyboard's focus; false
# when it did not appear.
open_rules_dialog() {
    tray ID_TRAY_APP_PROFILES
    DIALOG=""
    for _ in $(seq 50); do
        DIALOG=$(xdotool search --onlyvisible --name '^Application Profiles$' 2>/dev/null | head -1)
        [ -n "$DIALOG" ] && break
        sleep 0.1
    done
    [ -n "$DIALOG" ] || return 1
    # The keyboard's focus, once the window can take it.
    for _ in $(seq 30); do
        xdotool windowfocus "$DIALOG" 2>/dev/null
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$DIALOG" ] && break
        sleep 0.1
    done
    sleep 0.3
}
e2e_check "the tray's command opens the rules dialog" open_rules_dialog
# The running programs are listed by name: editor.exe first.
keys alt+w Home alt+a End alt+u Home Down Down Down Return
dialog_gone() {
    local i
    for i in $(seq 50); do
        [ -z "$(xdotool search --onlyvisible --name '^Application Profiles$' 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}
e2e_check "Enter is OK: the dialog closes" dialog_gone
sleep 0.3
e2e_check "the added rule is in config.ini" e2e_ini_is AppProfiles Rule3 "5,editor.exe"
e2e_check "so is the default" e2e_ini_is AppProfiles Default 3
e2e_check "the earlier rules are kept, the Japanese path whole" \
    [ "$(ini AppProfiles Rule1),$(ini AppProfiles Rule2)" = "2,shooter.exe,$EDITOR_RULE" ]

# What OK confirms is in config.ini at once, with Enter and with a click, every
# time: a program ended a moment later (the task manager, a shutdown) must not
# lose it. Each try moves the default between profiles 3 and 4, so that the
# file has something to change; the file's bytes are watched from here.
config_copy=$E2E_DIR/config.before
# Milliseconds from running "$@" until config.ini differs from its copy; 9999
# when it has not changed within three seconds.
ms_until_config_changes() {
    cp "$E2E_DIR/config.ini" "$config_copy"
    local start=$EPOCHREALTIME now
    "$@"
    while cmp -s "$E2E_DIR/config.ini" "$config_copy"; do
        now=$EPOCHREALTIME
        (( (${now/./} - ${start/./}) / 1000 > 3000 )) && { echo 9999; return; }
    done
    now=$EPOCHREALTIME
    echo $(( (${now/./} - ${start/./}) / 1000 ))
}
ok_times=()
ok_try() {  # Return|click, try number
    local move=Down ok_at
    [ $(( $2 % 2 )) -eq 0 ] && move=Up
    open_rules_dialog || { ok_times+=("$1:none"); return; }
    keys alt+u "$move"
    if [ "$1" = click ]; then
        # Timed from the release, where a button acts.
        ok_at=$(wine "$PROBE" centre "Application Profiles" 1 2>/dev/null | tr -d '\r')
        xdotool mousemove $ok_at
        sleep 0.2
        xdotool mousedown 1
        sleep 0.1
        ok_times+=("$1:$(ms_until_config_changes xdotool mouseup 1)")
    else
        ok_times+=("$1:$(ms_until_config_changes xdotool key Return)")
    fi
    dialog_gone
}
for try in $(seq 10); do ok_try Return "$try"; done
for try in $(seq 10); do ok_try click "$try"; done
e2e_log "OK to config.ini, ms: ${ok_times[*]}"
all_within() {  # ms
    local t
    for t in "${ok_times[@]}"; do [ "${t#*:}" != none ] && [ "${t#*:}" -le "$1" ] || return 1; done
    [ ${#ok_times[@]} -eq 20 ]
}
e2e_check "OK by Enter and by a click: config.ini changed within 300 ms in all twenty tries" all_within 300
e2e_check "and the default is back at 3" [ "$(ini AppProfiles Default)" = 3 ]

# Automatic profiles off and on again from the tray: nothing is lost.
tray ID_TRAY_AUTO_PROFILES
sleep 0.3
e2e_check "the tray's toggle turns them off" [ "$(ini AppProfiles Enabled)" = 0 ]
tray ID_TRAY_AUTO_PROFILES
sleep 0.3
e2e_check "and on again, with every rule" \
    [ "$(ini AppProfiles Enabled),$(ini AppProfiles Rule3)" = "1,5,editor.exe" ]

# After a restart: the rules are read again, and the default applies to a
# program no rule names.
e2e_stop_program
e2e_start_program
e2e_check "after a restart the rules are all there" \
    [ "$("$KDXCTL" app list --config "$E2E_DIR/config.ini" | tr '\n' ' ')" = \
      "Enabled=1 Default=3 2 shooter.exe ${EDITOR_RULE/,/ } 5 editor.exe " ]
e2e_check "another program's window is up" start_front other.exe 470 600
ctl clear >/dev/null
e2e_click_area main 13
wait_hidden
front 600 700
PROFILE3=$(expected_push 3)
e2e_check "the default chosen in the dialog applies after the restart" reports_become "$PROFILE3"

e2e_end
