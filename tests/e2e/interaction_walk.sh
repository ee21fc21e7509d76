#!/bin/bash
# The main window operated with the pointer: pages, profiles, DPI switches and
# sliders, lighting, save, apply, discard-and-hide, factory reset and dragging.
# Every area is found through the skin files of the program folder.
source "$(dirname "$0")/lib.sh"
e2e_begin interaction_walk

SHOT="$E2E_DIR/shot.png"

# --- skin and ini readers -------------------------------------------------

skin_file() {
    case $1 in
        main) echo skin_main_en.ini ;; color) echo skin_color_en.ini ;; advance) echo skin_advance_en.ini ;;
    esac
}

# "x y width height" of a BUTTONPOS entry, or of an EDIT / MACRODISPLAY entry.
area() {  # page index [section]
    e2e_as_text "$E2E_DIR/skins/$(skin_file "$1")" | awk -v key="$2" -v section="[${3:-BUTTONPOS}]" '
        /^\[/ { insec = ($0 == section); next }
        insec { split($0, kv, "="); if (kv[1] == key) { split(kv[2], f, ","); print f[2]+0, f[3]+0, f[4]+0, f[5]+0; exit } }'
}

PROFILE_KEYS="K1 K2 K3 K4 K5 K6 K7 K8 DPI_LEVEL WHEEL_STATUS DPI_SET1 DPI_SET_EN1 DPI_SET2 DPI_SET_EN2 DPI_SET3 DPI_SET_EN3 DPI_SET4 DPI_SET_EN4 LED_STATUS"

# The section as "key=value" words, for comparing whole profiles.
section_values() {
    local k out=""
    for k in $PROFILE_KEYS; do out="$out $k=$(e2e_ini "$1" "$k")"; done
    echo "$out"
}

# Profile 3's DPI switches and its active level: "0001/3".
dpi_switches() {
    echo "$(e2e_ini Config3 DPI_SET_EN1)$(e2e_ini Config3 DPI_SET_EN2)$(e2e_ini Config3 DPI_SET_EN3)$(e2e_ini Config3 DPI_SET_EN4)/$(e2e_ini Config3 DPI_LEVEL)"
}

set_ini() {  # section key value: edits the copied config.ini before start
    local tmp="$E2E_DIR/config.tmp"
    e2e_as_text "$E2E_DIR/config.ini" | awk -v s="[$1]" -v k="$2" -v v="$3" '
        /^\[/ { insec = ($0 == s) } insec && index($0, k "=") == 1 { $0 = k "=" v } { print }' >"$tmp"
    mv "$tmp" "$E2E_DIR/config.ini"
}

# --- pointer and pictures ---------------------------------------------------

origin() { read -r OX OY < <(e2e_window_origin); }

click_area() {  # page index
    local ax ay aw ah
    origin
    read -r ax ay aw ah < <(area "$1" "$2")
    e2e_click_at $((OX + ax + aw / 2)) $((OY + ay + ah / 2))
}

# A window spot that is no area of any table: the pointer rests there so that
# no hover look is left in a picture, and dragging starts from there.
find_empty_spot() {
    local all
    all=$( { for i in $(seq 0 64); do area main "$i"; done
             for i in 0 1 2 3; do area color "$i"; done
             for i in $(seq 0 6); do area advance "$i"; done; } )
    read -r MW MH < <(identify -format "%w %h" "$E2E_DIR/skins/main_mask.jpg")
    local candidates px py dark
    candidates=$(echo "$all" | awk -v w="$MW" -v h="$MH" '
        { x[NR] = $1; y[NR] = $2; ww[NR] = $3; hh[NR] = $4 }
        END {
            for (py = 60; py < h - 40; py += 9) for (px = 60; px < w - 60; px += 9) {
                free = 1
                for (i = 1; i <= NR && free; i++)
                    if (px >= x[i] - 8 && px < x[i] + ww[i] + 8 && py >= y[i] - 8 && py < y[i] + hh[i] + 8) free = 0
                if (free && ++n <= 40) print px, py
            }
        }')
    # The spot must belong to the window: some colour component of the mask
    # at most 100.
    while read -r px py; do
        dark=$(convert "$E2E_DIR/skins/main_mask.jpg" -format "%[fx:(p{$px,$py}.r<=0.39||p{$px,$py}.g<=0.39||p{$px,$py}.b<=0.39)?1:0]" info:)
        if [ "$dark" = 1 ]; then EMPTY_X=$px EMPTY_Y=$py; return 0; fi
    done <<<"$candidates"
    return 1
}

rest_pointer() {
    origin
    xdotool mousemove $((OX + EMPTY_X)) $((OY + EMPTY_Y))
    sleep 0.2
    xdotool mousemove $((OX + EMPTY_X + 1)) $((OY + EMPTY_Y))
    sleep 0.5
}

take_shot() { rest_pointer; e2e_screenshot "$SHOT"; }

# Root mean square difference of two same-sized pictures.
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | awk '{ gsub(/[()]/, "", $2); print $2 + 0 }'; }

# True when an area of the last screenshot looks like the expected image there
# rather than the other one (captions drawn on top affect both alike).
looks_like() {  # page index expected-image other-image
    local ax ay aw ah d1 d2
    read -r ax ay aw ah < <(area "$1" "$2")
    origin
    convert "$SHOT" -crop "${aw}x${ah}+$((OX + ax))+$((OY + ay))" +repage "$E2E_DIR/a.png"
    convert "$E2E_DIR/skins/$3" -crop "${aw}x${ah}+${ax}+${ay}" +repage "$E2E_DIR/e.png"
    convert "$E2E_DIR/skins/$4" -crop "${aw}x${ah}+${ax}+${ay}" +repage "$E2E_DIR/o.png"
    d1=$(rmse "$E2E_DIR/a.png" "$E2E_DIR/e.png")
    d2=$(rmse "$E2E_DIR/a.png" "$E2E_DIR/o.png")
    awk -v a="$d1" -v b="$d2" 'BEGIN { exit !(a < b) }'
}

# The slider knob of a stop: the knob image drawn 7 pixels right of the stop.
knob_at() {  # stop index
    local ax ay aw ah d1 d2
    read -r ax ay aw ah < <(area main "$1")
    origin
    convert "$SHOT" -crop "${aw}x${ah}+$((OX + ax + 7))+$((OY + ay))" +repage "$E2E_DIR/a.png"
    convert "$E2E_DIR/skins/dpi_slider.jpg" -crop "${aw}x${ah}+0+0" +repage "$E2E_DIR/e.png"
    convert "$E2E_DIR/skins/main_normal.jpg" -crop "${aw}x${ah}+$((ax + 7))+${ay}" +repage "$E2E_DIR/o.png"
    d1=$(rmse "$E2E_DIR/a.png" "$E2E_DIR/e.png")
    d2=$(rmse "$E2E_DIR/a.png" "$E2E_DIR/o.png")
    awk -v a="$d1" -v b="$d2" 'BEGIN { exit !(a < b) }'
}

window_shown() { xwininfo -id "$E2E_WID" 2>/dev/null | grep -q "IsViewable"; }

# --- the walk ---------------------------------------------------------------

# Profile 5 of the installed file is altered so that the reset visibly rewrites it.
set_ini Config5 K1 3
set_ini Config5 DPI_SET_EN2 0
find_empty_spot
e2e_log "empty spot at $EMPTY_X,$EMPTY_Y"
e2e_start_program || { e2e_check "program starts" false; e2e_end; exit 1; }

# Pages: main -> advanced -> lighting -> main -> lighting -> advanced -> main.
read -r lx ly lw lh < <(area advance 1 MACRODISPLAY)
for step in "10 advanced" "11 lighting" "9 main" "11 lighting" "10 advanced" "9 main"; do
    read -r tab page <<<"$step"
    click_area main "$tab"
    take_shot
    case $page in
        main) e2e_check "main tab shows the main page" looks_like main 9 main_down.jpg main_normal.jpg ;;
        advanced) e2e_check "macros tab shows the advanced page" looks_like main 10 advanced_down.jpg advanced_normal.jpg ;;
        lighting) e2e_check "lighting tab shows the lighting page" looks_like main 11 color_down_purple.jpg color_normal_pink.jpg ;;
    esac
    if [ "$page" = advanced ]; then
        # The macro list is a child control: it covers the page picture.
        convert "$SHOT" -crop "$((lw - 24))x$((lh - 4))+$((OX + lx + 2))+$((OY + ly + 2))" +repage "$E2E_DIR/a.png"
        convert "$E2E_DIR/skins/advanced_normal.jpg" -crop "$((lw - 24))x$((lh - 4))+$((lx + 2))+$((ly + 2))" +repage "$E2E_DIR/e.png"
        e2e_check "the macro list is shown on the advanced page" \
            awk -v d="$(rmse "$E2E_DIR/a.png" "$E2E_DIR/e.png")" 'BEGIN { exit !(d > 0.05) }'
    fi
done
e2e_check "the main page's own areas are back" looks_like main 32 main_down.jpg main_normal.jpg

# Profile 3: loaded on release, sent only on apply.
ctl clear >/dev/null
click_area main 6
sleep 0.5
e2e_check "choosing profile 3 sends nothing" [ -z "$(ctl reports)" ]
take_shot
e2e_check "profile 3 shows pressed" looks_like main 6 main_down.jpg main_normal.jpg
e2e_check "profile 1 no longer shows pressed" looks_like main 4 main_normal.jpg main_down.jpg
click_area main 3
sleep 1
e2e_check "apply sends the ten reports of profile 3" [ "$(ctl reports)" = "$(e2e_expected_push Config3)" ]
e2e_check "apply records profile 3 as current" e2e_ini_is Init CurConfig 3

# DPI enable switches. Profile 3 has all four levels on and level 2 active.
click_area main 29                       # the active level off: level 3 becomes active
click_area main 27
click_area main 28                       # levels 0 and 1 off: level 3 is the last one on
click_area main 30                       # switching it off leaves it on
click_area main 0                        # save
e2e_check "switches saved: only level 3 on, and active" e2e_becomes "0001/3" dpi_switches
take_shot
e2e_check "the last enabled switch shows pressed" looks_like main 30 main_down.jpg main_normal.jpg
e2e_check "a switched-off level shows released" looks_like main 27 main_normal.jpg main_down.jpg
e2e_check "the active-level mark moved to level 3" looks_like main 68 main_down.jpg main_normal.jpg
click_area main 27
click_area main 41                       # level 0 on again and active
click_area main 0
e2e_check "level 0 on and selected" e2e_becomes "1001/0" dpi_switches

# A slider stop: level 0 to code 4 (2500).
click_area main 49
click_area main 33                       # wheel reversed
click_area main 0
e2e_check "slider stop saved as DPI code 4" e2e_ini_is Config3 DPI_SET1 4
e2e_check "wheel setting saved" e2e_ini_is Config3 WHEEL_STATUS 1
take_shot
e2e_check "the knob stands at the chosen stop" knob_at 49
e2e_check "the reversed wheel shows pressed" looks_like main 33 main_down.jpg main_normal.jpg

# Lighting mode, then apply.
click_area main 11
click_area color 3
take_shot
e2e_check "lighting mode 3 shows pressed" looks_like color 3 color_down_purple.jpg color_normal_pink.jpg
ctl clear >/dev/null
click_area main 3
sleep 1
pushed=$(ctl reports)
e2e_check "apply from the lighting page pushes the saved profile" [ "$pushed" = "$(e2e_expected_push Config3)" ]
e2e_check "the push carries level 0, code 4 and mode 3" [ "$(echo "$pushed" | tail -1)" = "07 09 00 C3" ]
e2e_check "the push wrote Config6" e2e_becomes "$(section_values Config3)" section_values Config6
click_area main 9

# Discard and hide: unapplied edits are dropped, the active level kept.
click_area main 32                       # wheel normal (not applied)
click_area main 62                       # level 3 to code 2 (not applied)
click_area main 44                       # level 3 active
click_area main 2
window_hidden() {
    local i
    for i in $(seq 50); do window_shown || return 0; sleep 0.1; done
    return 1
}
e2e_check "discard and hide hides the window" window_hidden
e2e_check "discard keeps the active level in Config6" e2e_ini_is Config6 DPI_LEVEL 3
# A second start brings the first instance's window back.
(cd "$E2E_DIR" && KORVIX3_SIMULATED_MOUSE=$(e2e_free_port) timeout 30 wine KDX_Lumo.exe >/dev/null 2>&1)
sleep 1
e2e_check "the window comes back" window_shown
click_area main 0
e2e_check "after discard the profile is the last push with the level kept" \
    e2e_becomes "$(section_values Config6)" section_values Config3

# Factory reset: the five profiles rewritten, profile 3 pushed.
ctl clear >/dev/null
click_area main 16
sleep 1.5
e2e_check "reset writes factory profile 1" \
    e2e_becomes " K1=1 K2=2 K3=3 K4=5 K5=4 K6=6 K7=13 K8=11 DPI_LEVEL=0 WHEEL_STATUS=0 DPI_SET1=1 DPI_SET_EN1=1 DPI_SET2=2 DPI_SET_EN2=1 DPI_SET3=4 DPI_SET_EN3=1 DPI_SET4=0 DPI_SET_EN4=1 LED_STATUS=0" section_values Config1
for n in 2 3 4 5; do
    e2e_check "reset writes profile $n from CfgReset$n" e2e_becomes "$(section_values CfgReset$n)" section_values Config$n
done
e2e_check "reset pushes the current profile's factory settings" [ "$(ctl reports)" = "$(e2e_expected_push CfgReset3)" ]

# Dragging the window by an empty spot.
origin
x0=$OX y0=$OY
xdotool mousemove $((OX + EMPTY_X)) $((OY + EMPTY_Y))
sleep 0.3
xdotool mousedown 1
sleep 0.3
for d in 10 20 30 40; do xdotool mousemove $((x0 + EMPTY_X + d)) $((y0 + EMPTY_Y + d * 3 / 4)); sleep 0.15; done
xdotool mouseup 1
sleep 0.5
origin
e2e_check "dragging an empty spot moves the window with the pointer ($x0,$y0 -> $OX,$OY)" \
    [ "$((OX - x0))/$((OY - y0))" = "40/30" ]

e2e_end
