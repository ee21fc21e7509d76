#!/bin/bash
# The program on a scaled display: a copy of the Wine prefix with LogPixels
# 144 (150 %) and 192 (200 %). The window takes the mask's size at that
# scale; the pages show the scaled pictures where each area must come from;
# profiles, a DPI switch, a slider stop, the function menu and the macro page
# work at the scaled coordinates; a skin with only the 100 % set (the
# scale-* folders removed) still works at 150 %, scaled by the program; and
# a window moved from a 100 % monitor to a 200 % one takes the 200 % set
# where it is, keeping what was being edited.
source "$(dirname "$0")/lib.sh"

# A screen large enough for the 200 % window (1600 x 1200).
for n in $(seq 71 89); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then break; fi
done
Xvfb :$n -screen 0 1920x1440x24 -nolisten tcp >/dev/null 2>&1 &
SCALE_XVFB=$!
export DISPLAY=:$n
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

e2e_begin display_scale
SHOT="$E2E_DIR/shot.png"
BASE_PREFIX=$WINEPREFIX
export WINEPREFIX="$E2E_DIR/prefix"
cp -a "$BASE_PREFIX" "$WINEPREFIX"
trap 'WINEPREFIX="$E2E_DIR/prefix" wineserver -k 2>/dev/null; kill $SCALE_XVFB 2>/dev/null; rm -rf "$E2E_DIR"' EXIT

set_dpi() {
    wineserver -k 2>/dev/null
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wineserver -w
}

as_text() { tr -d '\r' <"$1"; }

# SET: the folder the pictures come from; NUM/DEN: the program's own factor
# on top of it (1/1 when the set was drawn for the display).
SET="$E2E_DIR/skins"; NUM=1; DEN=1
scaled() { echo $(( ($1 * NUM * 2 + DEN) / (2 * DEN) )); }  # the program's rounding (non-negative)

area() {  # main|color|advance index [section] -> "x y w h" on the display
    local file
    case $1 in main) file=skin_main_en.ini ;; color) file=skin_color_en.ini ;; advance) file=skin_advance_en.ini ;; esac
    read -r x y w h < <(as_text "$SET/$file" | awk -v key="$2" -v section="[${3:-BUTTONPOS}]" '
        /^\[/ { insec = ($0 == section); next }
        insec { split($0, kv, "="); if (kv[1] == key) { split(kv[2], f, ","); print f[2]+0, f[3]+0, f[4]+0, f[5]+0; exit } }')
    local x0 y0
    x0=$(scaled "$x"); y0=$(scaled "$y")
    echo "$x0 $y0 $(( $(scaled $((x + w))) - x0 )) $(( $(scaled $((y + h))) - y0 ))"
}

origin() { read -r OX OY < <(e2e_window_origin); }
click_area() {
    local ax ay aw ah
    origin
    read -r ax ay aw ah < <(area "$@")
    e2e_click_at $((OX + ax + aw / 2)) $((OY + ay + ah / 2))
}
# The pointer rests on the header's empty middle, on no area (550, 30 of an
# 800 x 600 mask; the set's mask gives its own scale).
take_shot() {
    local mw mh
    read -r mw mh < <(identify -format "%w %h" "$SET/main_mask.jpg")
    origin
    xdotool mousemove $((OX + $(scaled $((mw * 550 / 800))))) $((OY + $(scaled $((mh * 30 / 600)))))
    # A frame that resamples or decodes takes a while on a busy machine: the
    # picture counts once two shots in a row agree (but for the blinking prompt).
    local i
    e2e_screenshot "$SHOT"
    for i in $(seq 20); do
        sleep 0.5
        e2e_screenshot "$E2E_DIR/next.png"
        if awk -v d="$(rmse "$SHOT" "$E2E_DIR/next.png")" 'BEGIN { exit !(d < 0.004) }'; then break; fi
        mv "$E2E_DIR/next.png" "$SHOT"
    done
}

# A picture of the set as the display shows it.
picture() {
    if [ "$NUM" = "$DEN" ]; then echo "$SET/$1"; return; fi
    local out="$E2E_DIR/scaled-$1.png"
    [ -f "$out" ] || convert "$SET/$1" -filter Catrom -resize "$(( NUM * 100 / DEN ))%" "$out"
    echo "$out"
}

rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | awk '{ gsub(/[()]/, "", $2); print $2 + 0 }'; }

# The area of the last screenshot is nearer the expected picture than the
# other; with "bottom", only its lowest quarter (a tab's mark, below its caption).
looks_like() {  # page index expected other [bottom]
    local ax ay aw ah d1 d2
    read -r ax ay aw ah < <(area "$1" "$2")
    if [ "${5:-}" = bottom ]; then ay=$((ay + ah * 3 / 4)); ah=$((ah / 4)); fi
    origin
    convert "$SHOT" -crop "${aw}x${ah}+$((OX + ax))+$((OY + ay))" +repage "$E2E_DIR/a.png"
    convert "$(picture "$3")" -crop "${aw}x${ah}+${ax}+${ay}" +repage "$E2E_DIR/e.png"
    convert "$(picture "$4")" -crop "${aw}x${ah}+${ax}+${ay}" +repage "$E2E_DIR/o.png"
    d1=$(rmse "$E2E_DIR/a.png" "$E2E_DIR/e.png")
    d2=$(rmse "$E2E_DIR/a.png" "$E2E_DIR/o.png")
    awk -v a="$d1" -v b="$d2" 'BEGIN { exit !(a < b) }' || { e2e_log "  $1 $2: $d1 to $3, $d2 to $4"; return 1; }
}

window_size_is() {  # w h
    local g
    g=$(xdotool getwindowgeometry --shell "$E2E_WID" | awk -F= '/^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print w, h}')
    [ "$g" = "$1 $2" ] || { e2e_log "  window is $g"; return 1; }
}

# Opens button 2's function menu (slot area 18); it must open and sit right
# under the slot. Sets MENU_X, MENU_Y; false when it did not open.
open_slot_menu() {  # tag
    local menu ax ay aw ah
    click_area main 18
    for _ in $(seq 30); do menu=$(xdotool search --name '^MainMenuDlg$' 2>/dev/null | head -1); [ -n "$menu" ] && break; sleep 0.2; done
    e2e_check "$1: the function menu opens" [ -n "$menu" ] || return 1
    read -r MENU_X MENU_Y < <(xdotool getwindowgeometry --shell "$menu" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
    read -r ax ay aw ah < <(area main 18)
    origin
    e2e_check "$1: the menu sits under the slot" [ "$MENU_X $MENU_Y" = "$((OX + ax)) $((OY + ay + ah))" ]
}

# The whole walk at one scale; $1 names it in the results.
walk() {
    local tag=$1 mw mh
    # E2E_ONLY=TAG runs one of the walks (while working on it).
    if [ -n "${E2E_ONLY:-}" ] && [ "$E2E_ONLY" != "$tag" ]; then return; fi
    read -r mw mh < <(identify -format "%w %h" "$SET/main_mask.jpg")
    e2e_start_program || return
    e2e_check "$tag: the window is the mask's size" window_size_is "$(scaled "$mw")" "$(scaled "$mh")"

    take_shot
    e2e_check "$tag: profile 1 shows pressed" looks_like main 4 main_down.jpg main_normal.jpg
    e2e_check "$tag: the main tab shows pressed" looks_like main 9 main_down.jpg main_normal.jpg bottom

    # Profile 2 (level 1 active, every level on); its level 2 switched off.
    click_area main 5
    click_area main 29
    take_shot
    e2e_check "$tag: profile 2 chosen" looks_like main 5 main_down.jpg main_normal.jpg
    e2e_check "$tag: level 2 switched off" looks_like main 29 main_normal.jpg main_down.jpg
    e2e_check "$tag: level 3 still on" looks_like main 30 main_down.jpg main_normal.jpg

    # A slider stop: level 3 from code 4 to code 0 moves its knob there.
    local stop=$((45 + 5 * 3 + 0)) before after
    # Distance of the stop's picture on the screen from the page without knobs.
    stop_rmse() {
        read -r sx sy sw sh < <(area main $stop)
        origin
        convert "$SHOT" -crop "${sw}x${sh}+$((OX + sx))+$((OY + sy))" +repage "$E2E_DIR/s.png"
        convert "$(picture main_normal.jpg)" -crop "${sw}x${sh}+${sx}+${sy}" +repage "$E2E_DIR/n.png"
        rmse "$E2E_DIR/s.png" "$E2E_DIR/n.png"
    }
    before=$(stop_rmse)
    click_area main $stop
    take_shot
    after=$(stop_rmse)
    e2e_check "$tag: the knob moved onto the stop ($before -> $after)" awk -v a="$before" -v b="$after" 'BEGIN { exit !(b > a + 0.03) }'

    # The function menu of button 2 opens under its slot; row 3 chooses code 3.
    if open_slot_menu "$tag"; then
        read -r rw rh < <(identify -format "%w %h" "$(picture menu_mask.jpg)")
        e2e_click_at $((MENU_X + rw / 2)) $((MENU_Y + (rh / 10) * 5 / 2))
    fi
    ctl clear >/dev/null
    click_area main 3
    sleep 1
    e2e_check "$tag: apply sends button 2 with code 3" grep -q '^07 10 02 03$' <<<"$(ctl reports)"

    # The macro page: its controls at the scaled rectangles, recording.
    click_area main 10
    click_area advance 4
    take_shot
    cp "$SHOT" "$E2E_ROOT/build/display-scale-$tag-advanced.png" 2>/dev/null
    e2e_check "$tag: the macros tab shows the advanced page" looks_like main 10 advanced_down.jpg advanced_normal.jpg bottom
    e2e_check "$tag: recording shows pressed" looks_like advance 4 advanced_down.jpg advanced_normal.jpg
    local r black=0
    for r in 1 2; do
        read -r cx cy cw ch < <(area advance $r MACRODISPLAY)
        origin
        # The list paints its own black background inside its rectangle.
        [ "$(e2e_pixel "$SHOT" $((OX + cx + 4)) $((OY + cy + ch / 2)))" = "0 0 0" ] && black=$((black + 1))
        [ "$(e2e_pixel "$SHOT" $((OX + cx + cw - 24)) $((OY + cy + ch * 3 / 4)))" = "0 0 0" ] && black=$((black + 1))
    done
    e2e_check "$tag: both lists fill their scaled rectangles" [ $black = 4 ]
    click_area advance 4
    click_area main 11
    take_shot
    e2e_check "$tag: the lighting tab shows the lighting page" looks_like main 11 color_down_purple.jpg color_normal_pink.jpg bottom
    cp "$SHOT" "$E2E_ROOT/build/display-scale-$tag.png" 2>/dev/null
    e2e_stop_program
}

fresh_copy() { rm -rf "$E2E_DIR/skins" "$E2E_DIR/config.ini" "$E2E_DIR/Macro.dat"; cp -r "$KDX_PROGRAM_DIR"/skins "$KDX_PROGRAM_DIR"/config.ini "$KDX_PROGRAM_DIR"/Macro.dat "$E2E_DIR"/; }

set_dpi 144
fresh_copy
SET="$E2E_DIR/skins/scale-150"; NUM=1; DEN=1
walk 150

set_dpi 192
fresh_copy
SET="$E2E_DIR/skins/scale-200"
walk 200

# A third-party skin: only the 100 % set, scaled by the program.
set_dpi 144
fresh_copy
rm -rf "$E2E_DIR"/skins/scale-*
SET="$E2E_DIR/skins"; NUM=3; DEN=2
walk 100-at-150

# Moved from a 100 % monitor to a 200 % one (Wine never says so itself: the
# probe sends WM_DPICHANGED as Windows does).
PROBE=$(e2e_helper window_probe)
probe() { wine "$PROBE" "$@" 2>/dev/null | tr -d '\r'; }
resource_id() { awk -v n="$1" '$1 == "#define" && $2 == n { print $3 }' "$E2E_ROOT/src/base/win32/resource.h"; }
moved() {
    if [ -n "${E2E_ONLY:-}" ] && [ "$E2E_ONLY" != moved ]; then return; fi
    e2e_start_program || return
    # Unsaved: profile 1's level 2 off; on the macro page the second macro
    # selected and a name half typed.
    click_area main 29
    click_area main 10
    local name_id list_id lx ly lw lh
    name_id=$(resource_id IDC_MACRO_NAME_EDIT)
    list_id=$(resource_id IDC_MACRO_LIST)
    read -r lx ly lw lh < <(area advance 1 MACRODISPLAY)
    origin
    # The second line of the list (lines are about 12 pixels at 100 %).
    e2e_click_at $((OX + lx + 20)) $((OY + ly + 18))
    read -r lx ly lw lh < <(area advance 4 EDIT)
    e2e_click_at $((OX + lx + lw / 2)) $((OY + ly + lh / 2))
    # Typed into the selected macro's name shown in the box.
    xdotool type --delay 60 "Moved"
    sleep 0.3
    local typed
    typed=$(probe text KORVIX3 "$name_id")
    e2e_check "moved: the name box holds what was typed ($typed)" grep -q Moved <<<"$typed"
    # And a recording started.
    click_area advance 4
    local selected
    selected=$(probe cursel KORVIX3 "$list_id")
    e2e_check "moved: a macro is selected before the move ($selected)" [ "${selected:--1}" -ge 0 ]

    e2e_check "moved: the window hears of the new scale" probe dpi KORVIX3 192 0 0
    SET="$E2E_DIR/skins/scale-200"
    local mw mh
    read -r mw mh < <(identify -format "%w %h" "$SET/main_mask.jpg")
    sleep 1
    e2e_check "moved: the window is the 200 % mask's size" window_size_is "$mw" "$mh"
    e2e_check "moved: the name being typed is kept" [ "$(probe text KORVIX3 "$name_id")" = "$typed" ]
    e2e_check "moved: the macro selection is kept" [ "$(probe cursel KORVIX3 "$list_id")" = "$selected" ]
    take_shot
    e2e_check "moved: the macro page in the 200 % pictures" looks_like main 10 advanced_down.jpg advanced_normal.jpg bottom
    e2e_check "moved: the recording goes on, in the 200 % pictures" looks_like advance 4 advanced_down.jpg advanced_normal.jpg
    cp "$SHOT" "$E2E_ROOT/build/display-scale-moved-advanced.png" 2>/dev/null
    click_area advance 4
    click_area main 9
    take_shot
    cp "$SHOT" "$E2E_ROOT/build/display-scale-moved.png" 2>/dev/null
    e2e_check "moved: level 2 is still off" looks_like main 29 main_normal.jpg main_down.jpg
    e2e_check "moved: level 3 still on" looks_like main 30 main_down.jpg main_normal.jpg
    open_slot_menu moved
    # A scale message without its rectangle (any program can send one): the
    # window takes the new scale where it is.
    e2e_check "moved: a scale message without a rectangle is taken in place" probe dpi KORVIX3 120 null
    read -r mw mh < <(identify -format "%w %h" "$E2E_DIR/skins/scale-125/main_mask.jpg")
    sleep 1
    e2e_check "moved: then the window is the 125 % mask's size" window_size_is "$mw" "$mh"
    e2e_check "moved: and the program still runs" e2e_program_running
    e2e_stop_program
}
set_dpi 96
fresh_copy
SET="$E2E_DIR/skins"; NUM=1; DEN=1
moved

e2e_end
