#!/bin/bash
# The program in the user's language: Windows' display language chooses it
# (Japanese, German), config.ini can name one (the tests' pseudo-language),
# and the tray menu's Language submenu switches at once and for good. Each
# language's pages, a function menu, the warning, the rules dialog and the
# main page's and tray icon's menus are kept as screenshots to look at ($KDX_LANGUAGE_SHOTS, by default
# out/screenshots/languages); a screen reader reads the names in the language.
source "$(dirname "$0")/lib.sh"
e2e_begin languages

SHOTS=${KDX_LANGUAGE_SHOTS:-$E2E_ROOT/out/screenshots/languages}
mkdir -p "$SHOTS"
BUILD_DIR=${KDX_BUILD_DIR:-$E2E_ROOT/build}
PROBE=$(e2e_helper window_probe)
PSEUDO=$BUILD_DIR/native/program-data/pseudo/qps-ploc.ini
resource_id() { awk -v n="$1" '$1 == "#define" && $2 == n { print $3 }' "$E2E_ROOT/src/base/win32/resource.h"; }
tray() { wine "$PROBE" command KORVIX3 "$(resource_id "$1")" >/dev/null 2>&1; }
shot() { e2e_screenshot "$SHOTS/$1.png"; }

# A value of a language file of the copy: section, key.
lang_text() {  # tag section key
    e2e_as_text "$E2E_DIR/skins/lang/$1.ini" | awk -v s="[$2]" -v k="$3" '
        /^\[/ { insec = ($0 == s); next }
        insec { i = index($0, "="); if (i && substr($0, 1, i - 1) == k) { print substr($0, i + 1); exit } }'
}

TREE=""
# True once the screen reader's tree of the main window has a child named $1
# (it is read again until then, 10 s at most).
tree_has() {
    local i
    for i in $(seq 50); do
        TREE=$(acc list KORVIX3)
        printf '%s\n' "$TREE" | cut -f4 | grep -qxF "$1" && return 0
        sleep 0.2
    done
    return 1
}

# The tray icon's menu, opened as a right click on the icon opens it, at the
# pointer ($1 $2).
TRAY_NOTIFY=0x401
open_tray_menu() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    wine "$PROBE" post KORVIX3 $TRAY_NOTIFY 153 0x205 >/dev/null 2>&1
    sleep 1.5
}
close_menus() {
    xdotool key Escape Escape
    e2e_menu_gone
}

FRONT=$(e2e_helper front_window)
WM_TEST_REMOVE_KEYBOARD_HOOK=0x8350   # WM_APP + 0x350
# While recording, Windows removes the keyboard hook and keys typed into
# another program's window are seen without it: the status line tells that
# the hook is back. Ends with the program's window in front, recording.
record_without_hook() {
    local front
    e2e_click_area advance 4   # Record
    sleep 0.5
    wine "$PROBE" send KORVIX3 $WM_TEST_REMOVE_KEYBOARD_HOOK 0 0 >/dev/null 2>&1
    cp "$FRONT" "$E2E_DIR/Notes.exe"
    (cd "$E2E_DIR" && wine Notes.exe 900 700 >/dev/null 2>&1 &)
    for _ in $(seq 100); do front=$(xdotool search --name '^Notes.exe$' 2>/dev/null | head -1); [ -n "$front" ] && break; sleep 0.1; done
    xdotool windowactivate --sync "$front" 2>/dev/null || xdotool mousemove --window "$front" 100 100 click 1
    sleep 0.5
    xdotool key b
    sleep 1   # the witness waits for hook calls that never come
    # The program's window in front again (Notes.exe is made out of the way
    # of the screenshot).
    xdotool windowactivate --sync "$E2E_WID" 2>/dev/null
    sleep 0.5
}

# The window's pages (the macro page recording with the recorder's note), the
# warning before the only Left Click button's menu, that menu with a group
# open, the rules dialog (its title $2), the main page's menu and the tray
# icon's, with the commands of backups.
tour() {  # name title
    local ox oy sx sy sw sh wx wy ww wh mx my dialog tag=$1
    [ "$1" = pseudo ] && tag=qps-ploc
    shot "$1-main"
    e2e_click_area main 10
    sleep 1
    record_without_hook
    e2e_check "$1: the recorder's note is read in it" tree_has "$(lang_text "$tag" Texts StatusHookPutBack)"
    shot "$1-macros"
    e2e_click_area advance 4   # Stop
    sleep 0.5
    e2e_click_area main 11
    sleep 1
    shot "$1-lighting"
    e2e_click_area main 9
    sleep 1
    # Button 1 holds the only Left Click of profile 1: the warning comes first.
    e2e_click_area main 17
    sleep 1
    shot "$1-warning"
    read -r ox oy < <(e2e_window_origin)
    read -r sx sy sw sh < <(e2e_area main 17)
    read -r wx wy ww wh < <(e2e_area warning 0)
    mx=$((ox + sx))
    my=$((oy + sy + sh))
    e2e_click_at $((mx + wx + ww / 2)) $((my + wy + wh / 2))
    sleep 1
    # The first level's row 7 (a group) opens the second level beside it.
    xdotool mousemove $((mx + 40)) $((my + 26 * 6 + 13))
    sleep 0.3
    xdotool mousemove $((mx + 41)) $((my + 26 * 6 + 13))
    sleep 1
    shot "$1-function-menu"
    # A press on a caption of the page closes the menus and does nothing else.
    e2e_click_area main 25
    e2e_menu_gone
    tray ID_TRAY_APP_PROFILES
    local pattern
    pattern=$(printf '%s' "$2" | sed 's/[][\.*^$()+?{}|]/\\&/g')
    for _ in $(seq 50); do
        dialog=$(xdotool search --onlyvisible --name "^$pattern\$" 2>/dev/null | head -1)
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    e2e_check "$1: the rules dialog has its title" [ -n "$dialog" ]
    sleep 0.5
    shot "$1-rules-dialog"
    wine "$PROBE" command "$2" 2 >/dev/null 2>&1
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$pattern\$" >/dev/null 2>&1 || break
        sleep 0.1
    done
    sleep 0.5
    # A right click on the main page where no area is.
    read -r ox oy < <(e2e_window_origin)
    xdotool mousemove $((ox + 650)) $((oy + 480))
    sleep 0.3
    xdotool click 3
    sleep 1
    shot "$1-page-menu"
    close_menus
    open_tray_menu 300 600
    shot "$1-tray-menu"
    close_menus
}

e2e_acc_start

# --- Japanese and German from Windows' display language ----------------------
for case in "ja ja_JP.UTF-8" "de de_DE.UTF-8"; do
    read -r tag locale <<<"$case"
    e2e_start_program LC_ALL="$locale" || { e2e_end; exit 1; }
    save=$(lang_text "$tag" Main 0)
    e2e_check "$tag: Windows' display language is the program's" tree_has "$save"
    e2e_check "$tag: the status line is read in it" \
        tree_has "$(lang_text "$tag" Texts StatusActivate | sed 's/%1/6/')"
    tour "$tag" "$(lang_text "$tag" Texts AppTitle)"
    e2e_stop_program
done

# --- the pseudo-language, named by config.ini --------------------------------
cp "$PSEUDO" "$E2E_DIR/skins/lang/qps-ploc.ini"
printf '[Language]\r\nName=qps-ploc\r\n' >>"$E2E_DIR/config.ini"
e2e_start_program || { e2e_end; exit 1; }
e2e_check "pseudo: config.ini's language wins over Windows'" tree_has "$(lang_text qps-ploc Main 0)"
# Every name a screen reader gets comes from the language: none is left in
# English (each pseudo text is in brackets).
bare=$(printf '%s\n' "$TREE" | cut -f4 | grep -v '^$' | grep -v '\[' || true)
e2e_check "pseudo: no name of the window is left untranslated" [ -z "$bare" ]
[ -z "$bare" ] || e2e_log "untranslated: $bare"
tour pseudo "$(lang_text qps-ploc Texts AppTitle)"
e2e_stop_program

# --- switching from the tray menu -------------------------------------------
sed -i '/^\[Language\]/,$d' "$E2E_DIR/config.ini"
e2e_start_program || { e2e_end; exit 1; }
e2e_check "without a choice an English Windows gives English" tree_has "Save"
# The tray icon's right click opens its menu at the pointer; Language is its
# seventh item (after the commands of backups), its submenu opens beside it,
# Deutsch is its seventh.
LANGUAGE_ITEM=6
open_tray_menu 300 600
xdotool mousemove 340 $((600 + LANGUAGE_ITEM * 20 + 12))
sleep 1.5
shot en-tray-language
read -r ox oy < <(e2e_window_origin)
before=$(import -window root -crop 380x32+$((ox + 150))+$((oy + 550)) png:- | md5sum)
# The submenu's left edge is the menu's right edge.
xdotool mousemove 560 $((600 + LANGUAGE_ITEM * 20 + 6 * 20 + 12))
sleep 0.5
xdotool click 1
e2e_check "the tray's Deutsch switches the window's names at once" tree_has "Speichern"
sleep 1
after=$(import -window root -crop 380x32+$((ox + 150))+$((oy + 550)) png:- | md5sum)
e2e_check "the status line is redrawn in German" [ "$before" != "$after" ]
shot de-after-switch
e2e_check "the choice reaches config.ini" e2e_ini_is Language Name de
# The menus made before the switch speak German too.
open_tray_menu 300 600
shot de-tray-after-switch
close_menus
e2e_stop_program
e2e_start_program || { e2e_end; exit 1; }
e2e_check "after a restart the program still speaks German" tree_has "Speichern"
tray ID_TRAY_LANGUAGE_AUTO
e2e_check "Same as Windows gives English back" tree_has "Save"
e2e_check "and config.ini says so" e2e_ini_is Language Name auto

e2e_acc_stop
e2e_end
