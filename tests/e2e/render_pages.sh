#!/bin/bash
# The three pages as drawn by the real program: screenshots compared, spot by
# spot, with the skin image each area must be copied from (the pressed look of
# the active profile, the tab shown, the active DPI level, the wheel setting
# and the lighting mode; the hover look under the pointer; the blinking
# activation mark until the mouse is clicked; the animated lighting preview).
source "$(dirname "$0")/lib.sh"
e2e_begin render_pages

SHOT="$E2E_DIR/shot.png"
SKINS="$E2E_DIR/skins"
TOLERANCE=10

# Plain text of a skin or ini file (UTF-16 with a byte-order mark, or single-byte).
as_text() {
    if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = "fffe" ]; then iconv -f UTF-16 -t UTF-8 "$1"; else cat "$1"; fi |
        tr -d '\r'
}
area() {  # file index -> "x y width height"
    as_text "$SKINS/$1" | awk -v key="$2" '/^\[/ { insec = ($0 == "[BUTTONPOS]"); next }
        insec { split($0, kv, "="); if (kv[1] == key) { split(kv[2], f, ","); print f[2]+0, f[3]+0, f[4]+0, f[5]+0; exit } }'
}
ini() {  # section key
    as_text "$E2E_DIR/config.ini" | awk -v s="[$(echo "$1" | tr A-Z a-z)]" -v k="$(echo "$2" | tr A-Z a-z)" '
        /^\[/ { insec = (tolower($0) == s); next }
        insec { i = index($0, "="); if (i && tolower(substr($0, 1, i - 1)) == k) { print substr($0, i + 1) + 0; exit } }'
}

# "r g b" per point ("x,y x,y ...") of an image, in one decoding.
pixels() {
    local fmt="" p
    for p in $2; do fmt+="%[fx:int(255*p{$p}.r+.5)] %[fx:int(255*p{$p}.g+.5)] %[fx:int(255*p{$p}.b+.5)]\n"; done
    convert "$1" -format "$fmt" info:
}

# Sample points of an area away from its centred caption: two rows near the
# top and bottom edges and the middle of the left and right edges.
sample_points() {  # x y w h
    local x=$1 y=$2 w=$3 h=$4 f
    for f in 10 25 40 60 75 90; do
        echo -n "$((x + w * f / 100)),$((y + h * 12 / 100)) $((x + w * f / 100)),$((y + h * 88 / 100)) "
    done
    echo "$((x + w * 4 / 100)),$((y + h / 2)) $((x + w * 96 / 100)),$((y + h / 2))"
}

# The point of the area where the two images differ most, and by how much.
distinct_point() {  # file index imageA imageB -> "x,y diff"
    local pts
    pts=$(sample_points $(area "$1" "$2"))
    paste -d' ' <(echo "$pts" | tr ' ' '\n') <(pixels "$SKINS/$3" "$pts") <(pixels "$SKINS/$4" "$pts") |
        awk '{ d = ($2-$5)^2 > 0 ? ($2>$5?$2-$5:$5-$2) : 0; e = $3>$6?$3-$6:$6-$3; g = $4>$7?$4-$7:$7-$4;
               m = d; if (e > m) m = e; if (g > m) m = g; if (m > best) { best = m; p = $1 } }
             END { print p, best + 0 }'
}

# Whether the screenshot shows image A (not B) at the area's most telling spot.
shows() {  # file index imageA imageB
    local point diff ox oy sx sy r g b er eg eb
    read -r point diff < <(distinct_point "$@")
    if [ -z "$point" ] || [ "$diff" -le $((2 * TOLERANCE)) ]; then
        e2e_log "  $1 $2: $3 and $4 look alike here (diff $diff)"
        return 1
    fi
    read -r ox oy < <(e2e_window_origin)
    sx=$((ox + ${point%,*})); sy=$((oy + ${point#*,}))
    read -r r g b < <(pixels "$SHOT" "$sx,$sy")
    read -r er eg eb < <(pixels "$SKINS/$3" "$point")
    local dr=$((r - er)) dg=$((g - eg)) db=$((b - eb))
    if [ ${dr#-} -le $TOLERANCE ] && [ ${dg#-} -le $TOLERANCE ] && [ ${db#-} -le $TOLERANCE ]; then return 0; fi
    e2e_log "  $1 $2 at $point: screen $r $g $b, $3 has $er $eg $eb"
    return 1
}
shows_either() {  # file index imageA imageB other: A or B, and not other
    shows "$1" "$2" "$3" "$5" 2>/dev/null || shows "$1" "$2" "$4" "$5"
}

# Share of pixels in the area that are yellow text.
yellow_share() {  # x y w h
    local ox oy
    read -r ox oy < <(e2e_window_origin)
    convert "$SHOT" -crop "$3x$4+$((ox + $1))+$((oy + $2))" +repage \
        -fx '(r>0.8 && g>0.8 && b<0.3) ? 1 : 0' -format '%[fx:mean]' info:
}

# Parks the pointer on a spot of the window that is no area of the main page.
park_pointer() {
    local ox oy x y i hit
    read -r ox oy < <(e2e_window_origin)
    for y in 300 200 400 150 450; do
        for x in 60 400 700 30 770; do
            hit=0
            for i in $(seq 0 64); do
                read -r ax ay aw ah < <(area skin_main_en.ini $i)
                if [ $x -ge $ax ] && [ $x -lt $((ax + aw)) ] && [ $y -ge $ay ] && [ $y -lt $((ay + ah)) ]; then hit=1; break; fi
            done
            if [ $hit -eq 0 ]; then xdotool mousemove $((ox + x)) $((oy + y)); sleep 0.3
                xdotool mousemove $((ox + x + 1)) $((oy + y)); sleep 0.5; return; fi
        done
    done
}

click_area() {  # file index
    local ox oy
    read -r ox oy < <(e2e_window_origin)
    read -r ax ay aw ah < <(area "$1" "$2")
    e2e_click_at $((ox + ax + aw / 2)) $((oy + ay + ah / 2))
}

M=skin_main_en.ini
C=skin_color_en.ini
A=skin_advance_en.ini
PROFILE=$(ini Init CurConfig)
LEVEL=$(ini "Config$PROFILE" DPI_LEVEL)
WHEEL=$(ini "Config$PROFILE" WHEEL_STATUS)
LED=$(ini "Config$PROFILE" LED_STATUS)
e2e_log "profile $PROFILE: level $LEVEL, wheel $WHEEL, lighting $LED"

e2e_start_program || { e2e_end; exit 1; }

# --- main page ---------------------------------------------------------------
park_pointer
e2e_screenshot "$SHOT"
other=$(( PROFILE % 5 + 1 ))
e2e_check "active profile $PROFILE shows its pressed look" shows $M $((PROFILE + 3)) main_down.jpg main_normal.jpg
e2e_check "profile $other shows the normal look" shows $M $((other + 3)) main_normal.jpg main_down.jpg
e2e_check "main tab pressed" shows $M 9 main_down.jpg main_normal.jpg
e2e_check "lighting tab normal" shows $M 11 main_normal.jpg main_down.jpg
e2e_check "active DPI level $LEVEL marked" shows $M $((65 + LEVEL)) main_down.jpg main_normal.jpg
e2e_check "wheel setting $WHEEL pressed" shows $M $((32 + WHEEL)) main_down.jpg main_normal.jpg
e2e_check "the other wheel setting normal" shows $M $((33 - WHEEL)) main_normal.jpg main_down.jpg
e2e_check "status line drawn in yellow" awk "BEGIN { exit !($(yellow_share $(area $M 1)) > 0.005) }"

# The push armed activation on the lowest host-side button: its mark blinks
# between the hover and the pressed look until the mouse is clicked.
button=""
for candidate in 1 2 3 4 5 6 7 8; do
    if shows_either $M $((68 + candidate)) main_over.jpg main_down.jpg main_normal.jpg >/dev/null 2>&1; then
        button=$candidate
        break
    fi
done
e2e_check "an activation mark blinks after start-up" [ -n "$button" ]
if [ -n "$button" ]; then
    e2e_check "mark $button shows hover or pressed look" \
        shows_either $M $((68 + button)) main_over.jpg main_down.jpg main_normal.jpg
    ctl click "$button" >/dev/null
    sleep 1.2
    e2e_screenshot "$SHOT"
    e2e_check "after click $button the mark is off" shows $M $((68 + button)) main_normal.jpg main_down.jpg
fi

# Hover look under the pointer.
read -r ax ay aw ah < <(area $M $((other + 3)))
read -r ox oy < <(e2e_window_origin)
xdotool mousemove $((ox + ax + 3)) $((oy + ay + ah / 2)); sleep 0.3
xdotool mousemove $((ox + ax + 4)) $((oy + ay + ah / 2)); sleep 0.8
e2e_screenshot "$SHOT"
e2e_check "profile $other under the pointer shows the hover look" shows $M $((other + 3)) main_over.jpg main_normal.jpg
e2e_check "active profile keeps its pressed look" shows $M $((PROFILE + 3)) main_down.jpg main_over.jpg

# --- lighting page -----------------------------------------------------------
click_area $M 11
park_pointer
sleep 0.5
e2e_screenshot "$SHOT"
e2e_check "lighting tab pressed" shows $M 11 color_down_purple.jpg color_normal_pink.jpg
e2e_check "main tab normal on the lighting page" shows $M 9 color_normal_pink.jpg color_down_purple.jpg
e2e_check "lighting mode $LED pressed" shows $C "$LED" color_down_purple.jpg color_normal_pink.jpg
preview_of() {
    local img
    for img in color_over_blue.jpg color_normal_pink.jpg color_over_red.jpg color_down_purple.jpg color_normal_gray.jpg; do
        for alt in color_over_blue.jpg color_normal_pink.jpg color_over_red.jpg color_down_purple.jpg color_normal_gray.jpg; do
            [ $img = $alt ] && continue
            shows $C 11 $img $alt >/dev/null 2>&1 || continue 2
        done
        echo $img
        return
    done
}
# Two pictures of the preview more than one phase (1200 ms) apart.
e2e_screenshot "$E2E_DIR/preview1.png"
sleep 1.3
e2e_screenshot "$E2E_DIR/preview2.png"
first=$(SHOT="$E2E_DIR/preview1.png" preview_of)
second=$(SHOT="$E2E_DIR/preview2.png" preview_of)
e2e_log "preview: ${first:-?} then ${second:-?}"
e2e_check "the preview shows one of its five pictures" [ -n "$first" ]
e2e_check "and again a phase later" [ -n "$second" ]
if [ "$LED" -le 1 ]; then
    # Colour and dark phases alternate, so two pictures two phases apart
    # agree: the preview animates when, over a few more phases seen every
    # half second, it shows at least two pictures.
    seen="$first $second"
    for _ in 1 2 3 4 5; do
        sleep 0.3
        e2e_screenshot "$E2E_DIR/preview3.png"
        seen="$seen $(SHOT="$E2E_DIR/preview3.png" preview_of)"
    done
    e2e_check "the preview animates ($seen)" [ "$(printf '%s\n' $seen | sort -u | wc -l)" -ge 2 ]
fi

# --- advanced page -----------------------------------------------------------
click_area $M 10
park_pointer
sleep 0.5
e2e_screenshot "$SHOT"
e2e_check "advanced tab pressed" shows $M 10 advanced_down.jpg advanced_normal.jpg
e2e_check "record shows its normal look" shows $A 4 advanced_normal.jpg advanced_down.jpg
e2e_check "status line still drawn on the advanced page" awk "BEGIN { exit !($(yellow_share $(area $M 1)) > 0.005) }"

e2e_end
