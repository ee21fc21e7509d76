#!/bin/bash
# Saves survive a crash: the real program is killed with SIGKILL at random
# moments while it saves, again and again. Its config.ini holds two whole,
# different profiles, A in the odd sections and B in the even ones, both with
# the next-profile function on button 7; presses of that button switch
# profile after profile, each push writing the whole profile into Config6.
# After every kill Config6 must be A or B exactly, key for key (a writer
# that wrote key by key would leave a mix), every profile section as it was,
# and the program must start again from the file.
# e2e-arch: i686 x86_64
source "$(dirname "$0")/lib.sh"
e2e_begin crash_safe_saves

ROUNDS=${KDX_CRASH_ROUNDS:-12}
BUDGET=${KDX_CRASH_SECONDS:-90}  # the rounds stop early past this many seconds

# Keys in the order the program writes a profile section.
KEYS="K1 K2 K3 K4 K5 K6 K7 K8 DPI_LEVEL WHEEL_STATUS DPI_SET1 DPI_SET_EN1 DPI_SET2 DPI_SET_EN2 DPI_SET3 DPI_SET_EN3 DPI_SET4 DPI_SET_EN4 LED_STATUS"
# Every value differs between the two but button 7's (next profile).
PROFILE_A="1 2 3 5 4 6 40 11 0 0 1 1 2 1 4 0 0 1 0"
PROFILE_B="2 1 5 3 13 12 40 14 2 1 3 0 4 0 1 1 2 0 2"
section_text() {  # values
    local k v i=0 values=($1)
    for k in $KEYS; do echo "$k=${values[$i]}"; i=$((i + 1)); done
}
A_TEXT=$(section_text "$PROFILE_A")
B_TEXT=$(section_text "$PROFILE_B")
{
    printf '[Init]\r\nCurConfig=1\r\n'
    for n in 1 2 3 4 5; do
        printf '[Config%d]\r\n' "$n"
        if [ $((n % 2)) = 1 ]; then echo "$A_TEXT"; else echo "$B_TEXT"; fi | sed 's/$/\r/'
    done
    for n in 2 3 4 5; do printf '[CfgReset%d]\r\n' "$n"; echo "$A_TEXT" | sed 's/$/\r/'; done
} >"$E2E_DIR/config.ini"

# The key=value lines of a section, in file order.
section() { tr -d '\r' <"$2" | awk -v s="[$1]" '/^\[/ { on = ($0 == s); next } on'; }
# Every line a section header or KEY=integer, and nothing else.
well_formed() {
    tr -d '\r' <"$1" | awk '/^\[[A-Za-z0-9]+\]$/ { next } /^[A-Za-z_0-9]+=-?[0-9]+$/ { next } { bad = 1 } END { exit bad }'
}
# What must hold after any kill: the profiles as written, the last push one
# of them whole (absent only before the first push landed), CurConfig 1..5.
whole_set() {
    local n expected last
    well_formed "$1" || { e2e_log "not well formed"; return 1; }
    for n in 1 2 3 4 5; do
        if [ $((n % 2)) = 1 ]; then expected=$A_TEXT; else expected=$B_TEXT; fi
        [ "$(section Config$n "$1")" = "$expected" ] || { e2e_log "Config$n changed"; return 1; }
    done
    last=$(section Config6 "$1")
    [ -z "$last" ] || [ "$last" = "$A_TEXT" ] || [ "$last" = "$B_TEXT" ] || { e2e_log "Config6 is neither A nor B"; return 1; }
    section Init "$1" | grep -qE '^CurConfig=[1-5]$' || { e2e_log "CurConfig lost"; return 1; }
}
started=$SECONDS
rounds=0
whole=0
came_up=0
kills=0
currents=""

for round in $(seq "$ROUNDS"); do
    [ $((SECONDS - started)) -ge "$BUDGET" ] && break
    e2e_start_program || break
    came_up=$((came_up + 1))
    victim=$E2E_PROGRAM_PID
    [ "$round" = 1 ] && e2e_screenshot "$E2E_DIR/round1.png"
    # A burst of saves: presses of button 7 (every push arms the activation
    # again, so every other press activates and the next one switches), with
    # the kill landing somewhere inside it.
    (
        for i in $(seq 60); do
            ctl click 7 >/dev/null 2>&1 || exit 0
        done
    ) &
    burst=$!
    sleep "0.$((RANDOM % 10))$((RANDOM % 10))"
    if kill -KILL "$victim" 2>/dev/null; then
        # Counted once it is gone: a kill that missed the program must not count.
        e2e_wait_exit 5 && kills=$((kills + 1))
    fi
    wait "$burst" 2>/dev/null
    e2e_stop_program
    rounds=$((rounds + 1))
    if whole_set "$E2E_DIR/config.ini"; then
        whole=$((whole + 1))
        currents="$currents $(e2e_ini Init CurConfig)"
    else
        e2e_log "round $round: config.ini is not whole"
        cp "$E2E_DIR/config.ini" "$E2E_DIR/config.broken.$round"
        tr -d '\r' <"$E2E_DIR/config.ini" | head -40
    fi
done

e2e_log "$rounds rounds, $kills kills in $((SECONDS - started)) s"
e2e_check "the program was killed while saving, in every round ($kills of $rounds)" \
    bash -c "[ $kills -ge 2 ] && [ $kills -eq $rounds ]"
e2e_check "after every kill config.ini holds the whole set of profiles ($whole of $rounds)" [ "$whole" -eq "$rounds" ]
e2e_check "the program came up again after every kill" [ "$came_up" -eq "$rounds" ]
# Not a run where the kills all came before the first switch.
e2e_log "current profile after each kill:$currents"
e2e_check "the presses switched profiles before the kills" [ "$(echo $currents | tr ' ' '\n' | sort -u | wc -l)" -ge 2 ]

# The program saves normally after all that, and the leftovers of saves the
# kills cut short are gone with that save.
e2e_start_program
before=$(e2e_ini Init CurConfig)
ctl click 7 >/dev/null  # activates
ctl click 7 >/dev/null  # next profile
for _ in $(seq 50); do
    [ "$(e2e_ini Init CurConfig)" != "$before" ] && break
    sleep 0.1
done
e2e_check "a press of the next-profile button still saves afterwards" [ "$(e2e_ini Init CurConfig)" != "$before" ]
e2e_check "and config.ini is still whole" whole_set "$E2E_DIR/config.ini"
e2e_check "no leftover of an interrupted save stays" [ -z "$(ls "$E2E_DIR" | grep -i '^config\.ini\.kdx')" ]
e2e_stop_program
e2e_end
