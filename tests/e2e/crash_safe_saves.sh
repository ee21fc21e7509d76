#!/bin/bash
# Saves survive a crash: the real program is killed with SIGKILL at random
# moments while it saves (DPI presses through the control port, applies by
# clicking), again and again; every time, config.ini still reads as the whole
# set of profiles it started with, each value a number, and the program starts
# again from it.
source "$(dirname "$0")/lib.sh"
e2e_begin crash_safe_saves

ROUNDS=${KDX_CRASH_ROUNDS:-12}
BUDGET=${KDX_CRASH_SECONDS:-90}  # the rounds stop early past this many seconds

# "section key" for every key of config.ini, in file order; values apart.
shape() { tr -d '\r' <"$1" | awk '/^\[/ { s = $0; print s; next } { n = index($0, "="); print s, substr($0, 1, n - 1) }'; }
# Every line a section header or KEY=integer, and nothing else.
well_formed() {
    tr -d '\r' <"$1" | awk '/^\[[A-Za-z0-9]+\]$/ { next } /^[A-Za-z_0-9]+=-?[0-9]+$/ { next } { bad = 1 } END { exit bad }'
}
# The process tree under a pid (the subshell that started Wine), deepest last.
descendants() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        echo "$child"
        descendants "$child"
    done
}
# The Linux process running KDX_Lumo.exe among those we started.
program_process() {
    local p
    for p in $(descendants "$E2E_PID"); do
        if tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q 'KDX_Lumo\.exe'; then echo "$p"; return 0; fi
    done
    return 1
}

# The shipped file, and the same once the first push has added Config6 (the
# last push) with the keys of a profile.
ORIGINAL_SHAPE=$(shape "$E2E_DIR/config.ini")
PUSHED_SHAPE=$(printf '%s\n%s' "$ORIGINAL_SHAPE" "$(echo "$ORIGINAL_SHAPE" | grep '^\[Config1\]' | sed 's/^\[Config1\]/[Config6]/')")
whole_set() {
    local now
    now=$(shape "$1")
    well_formed "$1" && { [ "$now" = "$ORIGINAL_SHAPE" ] || [ "$now" = "$PUSHED_SHAPE" ]; }
}
started=$SECONDS
rounds=0
whole=0
came_up=0
kills=0
read -r AX AY AW AH < <(e2e_area main 3)  # Apply

for round in $(seq "$ROUNDS"); do
    [ $((SECONDS - started)) -ge "$BUDGET" ] && break
    e2e_start_program || break
    came_up=$((came_up + 1))
    read -r OX OY < <(e2e_window_origin)
    victim=$(program_process)
    [ "$round" = 1 ] && e2e_screenshot "$E2E_DIR/round1.png"
    # A burst of saves: DPI presses on button 6 (the first one activates the
    # driver) and applies, with the kill landing somewhere inside it.
    (
        for i in $(seq 40); do
            ctl click 6 >/dev/null 2>&1 || exit 0
            if [ $((i % 8)) = 0 ]; then
                xdotool mousemove $((OX + AX + AW / 2)) $((OY + AY + AH / 2)) click 1 2>/dev/null
            fi
        done
    ) &
    burst=$!
    sleep "0.$((RANDOM % 10))$((RANDOM % 10))"
    if [ -n "$victim" ] && kill -0 "$victim" 2>/dev/null; then
        kill -KILL "$victim"
        kills=$((kills + 1))
    fi
    wait "$burst" 2>/dev/null
    # Let Wine notice the death before the next start.
    for _ in $(seq 50); do [ -n "$victim" ] && kill -0 "$victim" 2>/dev/null || break; sleep 0.1; done
    e2e_stop_program
    rounds=$((rounds + 1))
    if whole_set "$E2E_DIR/config.ini"; then
        whole=$((whole + 1))
    else
        e2e_log "round $round: config.ini is not whole"
        cp "$E2E_DIR/config.ini" "$E2E_DIR/config.broken.$round"
        tr -d '\r' <"$E2E_DIR/config.ini" | head -40
    fi
done

e2e_log "$rounds rounds, $kills kills in $((SECONDS - started)) s"
e2e_check "the program was killed while saving, several times" [ "$kills" -ge 2 ]
e2e_check "after every kill config.ini holds the whole set of profiles ($whole of $rounds)" [ "$whole" -eq "$rounds" ]
e2e_check "the program came up again after every kill" [ "$came_up" -eq "$rounds" ]

# The program saves normally after all that.
e2e_start_program
ctl click 6 >/dev/null
level_before=$(tr -d '\r' <"$E2E_DIR/config.ini" | awk '/^\[Config[0-9]\]$/ { s = $0 } s == "[Config1]" && /^DPI_LEVEL=/ { print substr($0, 11); exit }')
ctl click 6 >/dev/null
for _ in $(seq 50); do
    now=$(tr -d '\r' <"$E2E_DIR/config.ini" | awk '/^\[Config[0-9]\]$/ { s = $0 } s == "[Config1]" && /^DPI_LEVEL=/ { print substr($0, 11); exit }')
    [ "$now" != "$level_before" ] && break
    sleep 0.1
done
e2e_check "a DPI press still saves afterwards" [ "$now" != "$level_before" ]
e2e_check "and config.ini is still whole" whole_set "$E2E_DIR/config.ini"
e2e_stop_program
e2e_end
