#!/bin/bash
# Profiles that follow the application in front, end to end: a small window
# program started under two names, each brought to the front with xdotool;
# the mouse must get exactly that profile's push. A shown main window and
# quick flicks switch nothing. The on-screen display after a DPI click.
source "$(dirname "$0")/lib.sh"
e2e_begin app_profiles

BUILD_DIR=${KDX_BUILD_DIR:-$E2E_ROOT/build}
FRONT=$BUILD_DIR/win-x86_64/front_window.exe
KDXCTL=$BUILD_DIR/native/kdxctl
cp "$FRONT" "$E2E_DIR/shooter.exe"
cp "$FRONT" "$E2E_DIR/editor.exe"
"$KDXCTL" app add --config "$E2E_DIR/config.ini" shooter.exe 2
"$KDXCTL" app add --config "$E2E_DIR/config.ini" "$(printf 'Z:%s\\editor.exe' "$E2E_DIR" | tr / '\\')" 4
e2e_check "the rules are written and enabled" [ "$("$KDXCTL" app list --config "$E2E_DIR/config.ini" | head -1)" = "Enabled=1" ]

ini() {  # section key
    tr -d '\r' <"$E2E_DIR/config.ini" | awk -v s="[$1]" -v k="$2" '
        /^\[/ { insec = ($0 == s); next }
        insec { n = index($0, "="); if (n && substr($0, 1, n - 1) == k) { print substr($0, n + 1); exit } }'
}
expected_push() { "$KDXCTL" reports --config "$E2E_DIR/config.ini" "$1"; }
# Waits up to $2 seconds (default 5) until the recorded reports are exactly $1.
reports_become() {
    local i
    for i in $(seq $(( ${2:-5} * 10 ))); do
        [ "$(ctl reports)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
main_shown() { xdotool search --onlyvisible --name '^KORVIX3$' >/dev/null 2>&1; }
wait_hidden() {
    local i
    for i in $(seq 50); do main_shown || return 0; sleep 0.1; done
    return 1
}
start_front() {  # name x y: starts a copy and places its window
    (cd "$E2E_DIR" && wine "$1" >/dev/null 2>&1) &
    local i w=""
    for i in $(seq 200); do
        w=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$w" ] && break
        sleep 0.1
    done
    xdotool windowmove "$w" "$2" "$3"
    sleep 0.3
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
start_front shooter.exe 20 600
start_front editor.exe 920 600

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
e2e_check "the editor (a full-path rule) gets exactly profile 4's ten reports" reports_become "$PROFILE4"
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

e2e_end
