#!/bin/bash
# The release artefacts of scripts/package.sh (out/dist): what the 32-bit
# installer and the portable zip hold; then the installer of the build under
# test (the 32-bit release installer, or the x86-64 one made around the
# x86_64 build) under Wine in a fresh user profile (a prefix of its own,
# copied from the prepared one): silent install, the installed program,
# refusal while it runs, an upgrade that keeps the user's files, and silent
# uninstall.
# e2e-arch: i686 x86_64
source "$(dirname "$0")/lib.sh"
e2e_begin installer

DIST="$E2E_ROOT/out/dist"
VERSION=$(sed -n -E 's/^project\(KDX_Lumo VERSION ([0-9.]+) .*/\1/p' "$E2E_ROOT/CMakeLists.txt")
SETUP32="$DIST/KDX_Lumo-$VERSION-setup.exe"
SETUP64="$DIST/KDX_Lumo-$VERSION-x64-setup.exe"
SETUP=$SETUP32
[ "$E2E_ARCH" = x86_64 ] && SETUP=$SETUP64
ZIP="$DIST/KDX_Lumo-$VERSION-portable.zip"
W="$E2E_DIR/work"
mkdir -p "$W"

# --- the executables in the artefacts ---------------------------------------

# IMAGE_FILE_HEADER.Machine as four hex digits (014c: i386, 8664: x86-64).
pe_machine() {
    local off
    off=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    od -An -tx2 -j$((off + 4)) -N2 "$1" | tr -d ' '
}

# Resource scripts read back from an executable.
manifest_as_invoker() { grep -q '^1 24' <<<"$1" && grep -q 'level=""asInvoker""' <<<"$1"; }
supported_os_count() {
    grep -c -E '35138b9a-5d96-4fbd-8e2d-a2440225f93a|4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38|1f676c76-80e1-4239-95bb-83d0f6d0da78|8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' <<<"$1"
}
version_is() { grep -q "FILEVERSION ${2//./, }, 0" <<<"$1" && grep -q "\"ProductVersion\", \"$2\"" <<<"$1"; }

# A release executable: 32-bit, with the manifest (resource 1 of type 24) and
# the version resource.
check_release_exe() {  # what exe
    local rc
    e2e_check "$1: KDX_Lumo.exe is 32-bit (i386)" [ "$(pe_machine "$2")" = 014c ]
    rc=$(i686-w64-mingw32-windres -i "$2" -J coff -O rc 2>/dev/null)
    e2e_check "$1: the manifest runs as invoker" manifest_as_invoker "$rc"
    e2e_check "$1: the manifest names Windows 7 to 11" [ "$(supported_os_count "$rc")" -eq 4 ]
    e2e_check "$1: the version resource holds $VERSION" version_is "$rc" "$VERSION"
}

e2e_check "the three artefacts carry the version $VERSION" \
    bash -c "[ -n '$VERSION' ] && [ -f '$SETUP32' ] && [ -f '$SETUP64' ] && [ -f '$ZIP' ]"

rm -rf "$W/setup32" && 7z x -y -o"$W/setup32" "$SETUP32" >/dev/null
check_release_exe "release installer" "$W/setup32/KDX_Lumo.exe"
e2e_check "release installer: kdxctl.exe is 32-bit" [ "$(pe_machine "$W/setup32/kdxctl.exe")" = 014c ]
e2e_check "release installer: the installer itself is 32-bit" [ "$(pe_machine "$SETUP32")" = 014c ]

rm -rf "$W/zip" && unzip -q "$ZIP" -d "$W/zip"
check_release_exe "portable zip" "$W/zip/KDX_Lumo/KDX_Lumo.exe"
e2e_check "portable zip: the whole program folder" \
    bash -c "cd '$W/zip/KDX_Lumo' && [ -f kdxctl.exe ] && [ -f config.ini ] && [ -f Macro.dat ] && diff -r skins '$KDX_PROGRAM_DIR/skins' >/dev/null"
e2e_check "x64 installer: an x86-64 installer" [ "$(pe_machine "$SETUP64")" = 8664 ]

# The icon images of an executable (or of a resource file), in any order.
BUILD_DIR=${KDX_BUILD_DIR:-$E2E_ROOT/build}
icon_images() {
    x86_64-w64-mingw32-windres -i "$1" -O rc 2>/dev/null |
        awk '/RT_ICON \*\//{on=1; b=""; next} on && /^BEGIN/{next} on && /^END/{on=0; print b; next} on {gsub(/[ \t]/,""); b=b $0}' | sort
}
echo "1 ICON \"$BUILD_DIR/native/program-data/KDX_Lumo.ico\"" >"$W/icon.rc"
PROGRAM_ICON=$(x86_64-w64-mingw32-windres -i "$W/icon.rc" -O res -o "$W/icon.res" && icon_images "$W/icon.res")
has_program_icon() {  # executables...
    local exe
    [ -n "$PROGRAM_ICON" ] || return 1
    for exe in "$@"; do [ "$(icon_images "$exe")" = "$PROGRAM_ICON" ] || return 1; done
}
e2e_check "both installers carry the program's icon" has_program_icon "$SETUP32" "$SETUP64"

# --- the installer under Wine ------------------------------------------------

# A fresh user profile: a prefix of its own, so that nothing of another test
# (nor of an earlier run) is found there.
SOURCE_PREFIX=$WINEPREFIX
export WINEPREFIX="$E2E_DIR/prefix"
cp -a "$SOURCE_PREFIX" "$WINEPREFIX"
rm -rf "$W/setup32" "$W/zip"
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$WINEPREFIX"' EXIT

win_env() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
LOCAL_WIN=$(win_env LOCALAPPDATA)
INST_WIN="$LOCAL_WIN\\Programs\\KDX_Lumo"
INST=$(winepath -u "$INST_WIN" 2>/dev/null)
MENU=$(winepath -u "$(win_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs" 2>/dev/null)
# The Startup folder's name differs in case between Windows versions.
STARTUP=$(find "$MENU" -maxdepth 1 -iname startup -print -quit)
KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KDX_Lumo'
e2e_log "$(basename "$SETUP") into $INST_WIN"

setup() { wine "$SETUP" "$@" >/dev/null 2>&1; }

# The uninstall entry as `reg query` shows it, and one of its values.
entry() { wine reg query "$KEY" 2>&1 | tr -d '\r'; }
entry_exists() { wine reg query "$KEY" >/dev/null 2>&1; }
reg_value() {  # name
    awk -v n="$1" '$1 == n { sub(/^ *[^ ]+ +REG_[A-Z_]+ +/, ""); print; exit }' <<<"$ENTRY"
}

# Waits up to ten seconds for the program's window to be mapped.
window_viewable() {
    local i
    for i in $(seq 50); do
        xwininfo -id "$E2E_WID" 2>/dev/null | grep -q IsViewable && return 0
        sleep 0.2
    done
    return 1
}

# Waits until a push has reached the mouse and config.ini has settled (the
# profile is saved after the push).
wait_push_saved() {
    local i prev="" cur
    for i in $(seq 60); do [ "$(ctl reports 2>/dev/null | wc -l)" -ge 10 ] && break; sleep 0.5; done
    for i in $(seq 30); do
        cur=$(md5sum <"$INST/config.ini")
        [ "$cur" = "$prev" ] && return 0
        prev=$cur
        sleep 1
    done
}

# Everything an install can touch: the files of the folder and the
# shortcuts with their checksums, and the uninstall entry.
state() {
    (cd "$INST" 2>/dev/null && find . -type f -print0 | sort -z | xargs -0 -r md5sum)
    ls -l "$MENU/KDX_Lumo.lnk" "$STARTUP/KDX_Lumo.lnk" 2>&1
    entry
}

setup /S
rc=$?
e2e_check "silent install exits 0" [ "$rc" -eq 0 ]
e2e_check "the program folder is installed" \
    bash -c "cd '$INST' && cmp -s KDX_Lumo.exe '$KDX_PROGRAM_DIR/KDX_Lumo.exe' && cmp -s kdxctl.exe '$KDX_PROGRAM_DIR/kdxctl.exe' && cmp -s config.ini '$KDX_PROGRAM_DIR/config.ini' && cmp -s Macro.dat '$KDX_PROGRAM_DIR/Macro.dat' && diff -r skins '$KDX_PROGRAM_DIR/skins' >/dev/null && [ -f Uninstall.exe ]"
e2e_check "the uninstaller carries the program's icon" has_program_icon "$INST/Uninstall.exe"
e2e_check "a Start-menu shortcut to the program" grep -qa 'KDX_Lumo.exe' "$MENU/KDX_Lumo.lnk"
e2e_check "a Startup shortcut (on by default)" grep -qa 'KDX_Lumo.exe' "$STARTUP/KDX_Lumo.lnk"
# The shortcuts' strings are UTF-16: compared with their zero bytes dropped.
lnk_has_tray() { tr -d '\0' <"$1" | grep -qa '/tray'; }
e2e_check "the Startup shortcut starts it to the tray" lnk_has_tray "$STARTUP/KDX_Lumo.lnk"
e2e_check "the Start-menu shortcut does not" bash -c "! tr -d '\\0' <'$MENU/KDX_Lumo.lnk' | grep -qa /tray"
ENTRY=$(entry)
e2e_check "uninstall entry: name, version, publisher" \
    [ "$(reg_value DisplayName)/$(reg_value DisplayVersion)/$(reg_value Publisher)" = "KDX_Lumo/$VERSION/KDX_Lumo Project" ]
e2e_check "uninstall entry: icon and uninstall commands" \
    [ "$(reg_value DisplayIcon)|$(reg_value UninstallString)|$(reg_value QuietUninstallString)" = \
      "$INST_WIN\\KDX_Lumo.exe,0|\"$INST_WIN\\Uninstall.exe\"|\"$INST_WIN\\Uninstall.exe\" /S" ]
size=$(reg_value EstimatedSize)
e2e_check "uninstall entry: the size in KiB" [ $((size)) -ge $(( $(du -sk "$INST" | cut -f1) / 2 )) ]
# Shared profiles and backups: the user's own file types, opened by the
# installed program (Wine's ShellExecute reads only the machine's classes, so
# the double-click itself is shared_profiles.sh's).
classes() { wine reg query "HKCU\\Software\\Classes\\$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'; }
e2e_check "the .kdxprofile and .kdxbackup types open with the installed program" \
    [ "$(classes .kdxprofile)|$(classes .kdxbackup)|$(classes 'KDX_Lumo.Profile\shell\open\command')|$(classes 'KDX_Lumo.Backup\shell\open\command')" = \
      "KDX_Lumo.Profile|KDX_Lumo.Backup|\"$INST_WIN\\KDX_Lumo.exe\" \"%1\"|\"$INST_WIN\\KDX_Lumo.exe\" \"%1\"" ]
e2e_check "Explorer names the two types in the installer's language" \
    [ "$(classes KDX_Lumo.Profile)|$(classes KDX_Lumo.Backup)" = "KDX_Lumo shared profile|KDX_Lumo backup" ]
e2e_check "kdxctl version names $VERSION" \
    bash -c "wine '$INST_WIN\\kdxctl.exe' version 2>/dev/null | tr -d '\\r' | grep -qx 'kdxctl $VERSION (KDX_Lumo for KORVIX3)'"

# The installed program with the simulated mouse; a setting changed through it.
export E2E_EXE="$INST_WIN\\KDX_Lumo.exe"
if e2e_start_program; then
    e2e_check "the installed program shows its window" window_viewable
    e2e_check "and pushes its profile to the mouse" [ "$(ctl reports | wc -l)" -eq 10 ]
    e2e_screenshot "$W/installed.png"
    ctl clear >/dev/null
    e2e_click_area main 6      # profile 3
    e2e_click_area main 3      # apply: writes it to config.ini as the current one
    wait_push_saved
else
    e2e_check "the installed program starts" false
fi
e2e_check "the change reached the installed config.ini" \
    grep -q '^CurConfig=3' <(tr -d '\r' <"$INST/config.ini")

# While it runs, neither the installer nor the uninstaller changes anything.
rm -f "$MENU/KDX_Lumo.lnk"         # an install would put it back
touch "$INST/skins/stale.txt"      # and remove this
before=$(state)
setup /S
rc=$?
e2e_check "a silent install while the program runs exits non-zero" [ "$rc" -ne 0 ]
e2e_check "and changes nothing" [ "$(state)" = "$before" ]
wine "$INST_WIN\\Uninstall.exe" /S "_?=$INST_WIN" >/dev/null 2>&1
rc=$?
e2e_check "a silent uninstall while the program runs exits non-zero" [ "$rc" -ne 0 ]
e2e_check "and changes nothing either" [ "$(state)" = "$before" ]
e2e_stop_program

# Upgrade: executables and skins replaced, the user's two files kept.
printf '[Macros]\r\n' >>"$INST/Macro.dat"
printf 'MZ' >>"$INST/KDX_Lumo.exe"
cp "$INST/config.ini" "$W/config.ini"
cp "$INST/Macro.dat" "$W/Macro.dat"
setup /S
rc=$?
e2e_check "a silent upgrade exits 0" [ "$rc" -eq 0 ]
e2e_check "the upgrade keeps config.ini byte for byte" cmp -s "$INST/config.ini" "$W/config.ini"
e2e_check "the upgrade keeps Macro.dat byte for byte" cmp -s "$INST/Macro.dat" "$W/Macro.dat"
e2e_check "the upgrade replaces the executable" cmp -s "$INST/KDX_Lumo.exe" "$KDX_PROGRAM_DIR/KDX_Lumo.exe"
e2e_check "the upgrade replaces the skins folder" bash -c "[ ! -e '$INST/skins/stale.txt' ] && diff -r '$INST/skins' '$KDX_PROGRAM_DIR/skins' >/dev/null"
e2e_check "the upgrade puts the Start-menu shortcut back" [ -f "$MENU/KDX_Lumo.lnk" ]

# A mutex check that fails for any reason but "no such mutex" counts as the
# program running: here the name is taken by an object of another kind, and
# (where the system enforces it) by a mutex nobody may open, as a copy
# started as administrator looks to the user.
HOLDER=$(e2e_helper holder)
refused_while_held() {  # mode: the install refuses and changes nothing while it holds
    local holder before rc pid
    # Held until the install has ended, however long a loaded machine takes
    # to start it; then ended.
    wine "$HOLDER" "$1" CKDX_LumoApp 300 >"$W/holder.out" 2>/dev/null &
    holder=$!
    for _ in $(seq 100); do [ -s "$W/holder.out" ] && break; sleep 0.1; done
    held=$(tr -d '\r\n' <"$W/holder.out")
    before=$(state)
    setup /S
    rc=$?
    pid=$(e2e_process_of "$HOLDER") && kill "$pid"
    wait "$holder" 2>/dev/null
    [ "$rc" -eq 2 ] && [ "$(state)" = "$before" ]
}
e2e_check "a silent install exits 2 and changes nothing while the mutex's name cannot be opened" \
    refused_while_held event
refused_while_held mutex
refused=$?
if [ "$held" = denied ]; then
    e2e_check "the same while the program's mutex may not be opened" [ "$refused" -eq 0 ]
else
    e2e_log "this Wine lets anyone open a mutex with an empty access list: that case is not possible here"
fi

# Silent uninstall: the program and its entries go, the user's files stay.
wine "$INST_WIN\\Uninstall.exe" /S >/dev/null 2>&1
wineserver -w
e2e_check "uninstall removes the program" \
    bash -c "cd '$INST' && [ ! -e KDX_Lumo.exe ] && [ ! -e kdxctl.exe ] && [ ! -e skins ] && [ ! -e Uninstall.exe ]"
e2e_check "uninstall removes both shortcuts" bash -c "[ ! -e '$MENU/KDX_Lumo.lnk' ] && [ ! -e '$STARTUP/KDX_Lumo.lnk' ]"
entry_exists
e2e_check "uninstall removes the uninstall entry" [ $? -ne 0 ]
e2e_check "uninstall removes the file types" [ -z "$(classes .kdxprofile)$(classes KDX_Lumo.Profile)$(classes .kdxbackup)$(classes KDX_Lumo.Backup)" ]
e2e_check "a silent uninstall keeps config.ini and Macro.dat" \
    bash -c "cmp -s '$INST/config.ini' '$W/config.ini' && cmp -s '$INST/Macro.dat' '$W/Macro.dat'"

# /D= chooses the folder.
setup /S '/D=C:\KDX'
rc=$?
ENTRY=$(entry)
e2e_check "/D= installs into the folder given" \
    bash -c "[ $rc -eq 0 ] && [ -f '$WINEPREFIX/drive_c/KDX/KDX_Lumo.exe' ] && [ '$(reg_value InstallLocation)' = 'C:\KDX' ]"

# Uninstalling with the user's files (Yes to the question) also removes what
# saves cut short left beside them, and so the folder.
KDX="$WINEPREFIX/drive_c/KDX"
for leftover in config.ini.kdx1234.tmp config.ini.kdx88.old Macro.dat.kdx1234.tmp config.ini.journal; do printf 'x' >"$KDX/$leftover"; done
# It hands over to a copy of itself (which can delete the original) and
# returns at once; that copy's confirmation page (Return: Uninstall), the
# question (y: Yes) and its last page (Return: Close) follow, each under
# the uninstaller's title. Keys go to the window in front.
uninstall_windows() { xdotool search --onlyvisible --name 'KDX_Lumo Uninstall' 2>/dev/null | wc -l; }
wait_uninstall_windows() {  # count
    for _ in $(seq 100); do
        [ "$(uninstall_windows)" -eq "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
wine 'C:\KDX\Uninstall.exe' >/dev/null 2>&1
wait_uninstall_windows 1 && sleep 1 && xdotool key Return
wait_uninstall_windows 2 && sleep 1 && xdotool key y
wait_uninstall_windows 1 && sleep 1 && xdotool key Return
for _ in $(seq 100); do [ -e "$KDX" ] || break; sleep 0.1; done
e2e_check "uninstall with the user's files removes the leftovers of interrupted saves and the folder" [ ! -e "$KDX" ]
[ -e "$KDX" ] && ls -la "$KDX"

# --- the installer's pages, in the program's look ----------------------------

# Setup by hand, Return on each page: welcome, components, folder, then the
# finish page with "Start KDX_Lumo now" ticked. Each page is kept as a
# picture in out/installer-pages/<build>. Setup hands the simulated mouse's port to
# what it starts.
# A folder per build: the two builds' scripts may run side by side.
PAGES="$E2E_ROOT/out/installer-pages/$E2E_ARCH"
PICTURES="$BUILD_DIR/native/program-data/installer"
rm -rf "$PAGES" && mkdir -p "$PAGES"
# Its title is "KDX_Lumo Setup", with the page's name after it on some pages.
setup_window() { xdotool search --onlyvisible --name '^KDX_Lumo Setup' 2>/dev/null | head -1; }
# Waits for the window to show something other than the picture given, and
# to hold still; then keeps it.
page_after() {  # previous picture (or ""), picture to write
    local i id
    for i in $(seq 150); do
        id=$(setup_window)
        if [ -n "$id" ] && import -window "$id" "$2" 2>/dev/null &&
            { [ -z "$1" ] || [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }; then
            sleep 0.7
            import -window "$id" "$W/still.png" 2>/dev/null &&
                [ "$(compare -metric AE "$2" "$W/still.png" null: 2>&1)" = 0 ] && return 0
        fi
        sleep 0.2
    done
    return 1
}
# Keys go to the window in front.
press_return() { xdotool key Return 2>/dev/null; }
# The side picture of the welcome and finish pages, as drawn: the window's
# left edge down to the buttons' band, fitted back to the picture's size
# (Wine's dialog units make the control a little taller than Windows').
shows_side_picture() {  # page picture
    local height
    for height in $(seq 250 600); do
        [ "$(convert "$1" -format '%[fx:int(255*p{5,'"$height"'}.r)]' info:)" -gt 150 ] && break
    done
    convert "$1" -crop "164x$height+0+0" +repage -resize '164x314!' "$W/side.png" &&
        [ "$(compare -metric AE -fuzz 8% "$W/side.png" "$PICTURES/wizard-100.bmp" null: 2>&1)" -lt 1000 ]
}
# The header band in the window's background, with the picture's neon in
# its right-hand end.
shows_header() {  # page picture
    local width accent
    width=$(identify -format %w "$1")
    accent=$(convert "$1" -crop "160x60+$((width - 160))+0" +repage -fuzz 25% -fill black +opaque '#00e5ff' \
        -fill white -opaque '#00e5ff' -format '%[fx:int(mean*w*h)]' info:)
    [ "$(e2e_pixel "$1" $((width / 2)) 54)" = "$(printf '%d %d %d' 0x0d 0x10 0x16)" ] && [ "$accent" -gt 200 ]
}
E2E_PORT=$(e2e_free_port)
KORVIX3_SIMULATED_MOUSE=$E2E_PORT wine "$SETUP64" >/dev/null 2>&1 &
page_after "" "$PAGES/welcome.png"
e2e_check "the welcome page shows the program's side picture" shows_side_picture "$PAGES/welcome.png"
press_return
page_after "$PAGES/welcome.png" "$PAGES/components.png"
e2e_check "the components page has the program's header" shows_header "$PAGES/components.png"
press_return
page_after "$PAGES/components.png" "$PAGES/folder.png"
e2e_check "the folder page has the program's header" shows_header "$PAGES/folder.png"
press_return
page_after "$PAGES/folder.png" "$PAGES/finish.png"
e2e_check "the finish page shows the program's side picture" shows_side_picture "$PAGES/finish.png"
e2e_log "installer pages: $PAGES/{welcome,components,folder,finish}.png"
press_return
# Finish with "Start KDX_Lumo now": the program as the Start-menu shortcut
# starts it, its window shown and its profile pushed.
started_from_finish() {
    for _ in $(seq 300); do
        E2E_WID=$(xdotool search --onlyvisible --name '^KORVIX3$' 2>/dev/null | head -1)
        [ -n "$E2E_WID" ] && [ "$(ctl reports 2>/dev/null | wc -l)" -ge 10 ] && return 0
        sleep 0.2
    done
    return 1
}
e2e_check "Finish with \"Start KDX_Lumo now\" starts the installed program" started_from_finish
# Wine names the process by its Windows command line; other prefixes on the
# machine may run the program too.
started_as_shortcut() {
    local pid
    for pid in $(pgrep -f 'KDX_Lumo\.exe'); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
        tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qx "$(winepath -w "$INST/KDX_Lumo.exe" 2>/dev/null | sed 's/[\\.]/\\&/g') *" && return 0
    done
    return 1
}
e2e_check "as the Start-menu shortcut does: the installed one, without arguments" started_as_shortcut
# The installer starts in the Windows display language: under a German one
# its window has NSIS's German title.
(LC_ALL=de_DE.UTF-8 wine "$SETUP64" >/dev/null 2>&1 &)
german=""
for _ in $(seq 150); do
    german=$(xdotool search --onlyvisible --name '^Installation von KDX_Lumo' 2>/dev/null | head -1)
    [ -n "$german" ] && break
    sleep 0.1
done
e2e_check "the installer speaks the Windows display language" [ -n "$german" ]
wineserver -k >/dev/null 2>&1

e2e_end
