#!/bin/bash
# The click that activates the main window acts at once: with a function
# menu open (its second level too) a single click on Apply closes the menu
# and pushes; with another program's window active, a single click on Apply
# pushes.
#
# The bound below is what makes "at once" testable: a menu that had taken the
# activation made Wine wait two seconds per menu window for a window manager
# (there is none under Xvfb) before the press on the main window was handled,
# so the push came four seconds or more after the click.
source "$(dirname "$0")/lib.sh"
e2e_begin first_click
AT_ONCE_S=2.5

size_of() { identify -format '%w %h' "$E2E_DIR/skins/$1"; }
read -r _ MENU_H < <(size_of "menu_mask.jpg")
ROW=$((MENU_H / 10))

# Seconds (to the tenth) from the last click until the condition holds; 99
# when it does not within 15 s.
seconds_until() {
    local now
    for _ in $(seq 150); do
        if "$@"; then
            now=$(date +%s%N)
            awk -v d=$((now - CLICK_NS)) 'BEGIN { printf "%.1f", d / 1e9 }'
            return
        fi
        sleep 0.1
    done
    echo 99
}
pushed() { [ "$(ctl reports | wc -l)" -ge 10 ]; }
menu_closed() { [ "$(e2e_menu_windows)" -eq 0 ]; }
within() { awk -v t="$1" -v max="$AT_ONCE_S" 'BEGIN { exit !(t <= max) }'; }

# Clicks once, as xdotool does, without moving first: the pointer is
# already where the user clicks.
press_apply_once() {
    local ox oy ax ay aw ah
    read -r ox oy < <(e2e_window_origin)
    read -r ax ay aw ah < <(e2e_area main 3)
    xdotool mousemove $((ox + ax + aw / 2)) $((oy + ay + ah / 2))
    sleep 0.3
    ctl clear >/dev/null
    CLICK_NS=$(date +%s%N)
    xdotool click 1
}

e2e_start_program || { e2e_end; exit 1; }

# 1. A function menu open, the pointer resting on a group so that the second
# level is open as well.
e2e_click_area main 22
read -r ox oy < <(e2e_window_origin)
read -r ax ay aw ah < <(e2e_area main 22)
gx=$((ox + ax + 10)) gy=$((oy + ay + ah + ROW * 9 + ROW / 2))
xdotool mousemove "$gx" "$gy"; sleep 0.3; xdotool mousemove $((gx + 1)) "$gy"; sleep 0.8
e2e_check "a function menu is open" [ "$(e2e_menu_windows)" -ge 1 ]
press_apply_once
t=$(seconds_until pushed)
e2e_log "menu open: pushed after ${t}s"
e2e_check "with a menu open, one click on Apply pushes at once (${t}s)" within "$t"
t=$(seconds_until menu_closed)
e2e_check "the same press closes the menu at once (${t}s)" within "$t"
e2e_screenshot "$E2E_DIR/after_menu.png"

# 2. Another program's window active.
(cd "$E2E_DIR" && wine winemine >/dev/null 2>&1 &)
other=""
for _ in $(seq 150); do
    other=$(xdotool search --onlyvisible --name 'Mine' 2>/dev/null | head -1)
    [ -n "$other" ] && break
    sleep 0.2
done
e2e_check "another program's window is there" [ -n "$other" ]
if [ -n "$other" ]; then
    # Away from the main window, then activated by a click on it.
    xdotool windowmove "$other" 1000 700
    sleep 1
    read -r wx wy < <(xdotool getwindowgeometry --shell "$other" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
    e2e_click_at $((wx + 20)) $((wy + 60))
    press_apply_once
    t=$(seconds_until pushed)
    e2e_log "other program active: pushed after ${t}s"
    e2e_check "with another program active, one click on Apply pushes at once (${t}s)" within "$t"
fi
e2e_end
