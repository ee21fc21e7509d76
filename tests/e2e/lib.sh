#!/bin/bash
# Shared helpers of the end-to-end scripts: the real KDX_Lumo.exe under Wine
# and Xvfb, driven through the simulated mouse's control port and xdotool.
#
# A script sources this file, then typically:
#   e2e_begin "name"             # fresh copy of the program folder in $E2E_DIR
#   e2e_start_program            # starts it with the simulated mouse, waits for the window
#   ctl reports                  # one control-port command; prints the reply without "."
#   e2e_click_area main 3        # clicks BUTTONPOS 3 of skin_main_en.ini (centre)
#   e2e_check "what" test-expr   # counts a pass or a failure (and returns false on one)
#   e2e_stop_program
#   e2e_end                      # prints "N passed, M failed"; exit status 1 on failures
#
# Environment: E2E_ARCH (the build under test: i686, the release build, under
# 32-bit Wine, by default; or x86_64), KDX_PROGRAM_DIR (the laid-out program
# folder, default out/KDX_Lumo-i686 or out/KDX_Lumo for that build),
# WINEPREFIX (default $HOME/.kdx-wine), DISPLAY (Xvfb is started when unset),
# E2E_PORT_FIRST (the first port tried for the simulated mouse, default 27200).
# E2E_EXE, when set, is the program e2e_start_program starts (a Windows path)
# instead of the copy in $E2E_DIR.
#
# scripts/test.sh runs a script once for each build named on a line
# "# e2e-arch: i686 x86_64" of it (only i686 without such a line).

set -u
E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${E2E_ARCH:=i686}"
case $E2E_ARCH in
    i686) : "${KDX_PROGRAM_DIR:=$E2E_ROOT/out/KDX_Lumo-i686}" ;;
    x86_64) : "${KDX_PROGRAM_DIR:=$E2E_ROOT/out/KDX_Lumo}" ;;
    *) echo "e2e: E2E_ARCH is i686 or x86_64, not '$E2E_ARCH'" >&2; exit 2 ;;
esac
export E2E_ARCH
# The Windows build of that architecture, with the helper programs the
# scripts drive the program with (front_window, holder, window_probe, ...).
E2E_WIN_BUILD=${KDX_BUILD_DIR:-$E2E_ROOT/build}/win-$E2E_ARCH
e2e_helper() { echo "$E2E_WIN_BUILD/$1.exe"; }
: "${WINEPREFIX:=$HOME/.kdx-wine}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine names Unix files in Windows through the locale's character set: in the
# C locale (a bare CI shell) a folder named in Japanese would reach the program
# as one character per byte.
export LC_ALL=C.UTF-8
E2E_PASSED=0
E2E_FAILED=0
E2E_PORT=""
E2E_PID=""
E2E_PROGRAM_PID=""
E2E_WID=""

e2e_log() { echo "[e2e:${E2E_NAME:-?}] $*"; }

e2e_ensure_display() {
    if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
        local n
        for n in 91 92 93 94 95 96 97 98; do
            if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then break; fi
        done
        Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        E2E_XVFB_PID=$!
        export DISPLAY=:$n
        for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    fi
}

e2e_begin() {
    E2E_NAME=$1
    e2e_ensure_display
    E2E_DIR=$(mktemp -d /tmp/kdx-e2e-XXXXXX)
    E2E_DIR=$(readlink -f "$E2E_DIR")
    cp -r "$KDX_PROGRAM_DIR"/. "$E2E_DIR"/
    E2E_LOG="$E2E_DIR/mouse.log"
    e2e_log "$E2E_ARCH build, $KDX_PROGRAM_DIR"
    [ -n "${E2E_WINE_START_MS:-}" ] || E2E_WINE_START_MS=$(e2e_wine_start_ms)
}

# What one Wine start costs on this machine now, in milliseconds: a small
# program of the build's architecture started in the prefix with no Wine
# running there yet, as every e2e_start_program after e2e_stop_program is.
# scripts/test.sh measures it once per lane (E2E_WINE_START_MS).
e2e_wine_start_ms() {
    local start
    wineserver -k >/dev/null 2>&1
    wineserver -w 2>/dev/null
    start=$(date +%s%N)
    wine "$(e2e_helper window_probe)" visible nothing >/dev/null 2>&1
    echo $(( ($(date +%s%N) - start) / 1000000 ))
    wineserver -k >/dev/null 2>&1
}

# The seconds a program may take to come up: E2E_START_WAIT when set, else a
# minute plus forty Wine starts (on a small machine busy with the other tiers a
# start takes many times what it takes on a quiet one).
e2e_start_wait() {
    echo "${E2E_START_WAIT:-$(( 60 + 40 * ${E2E_WINE_START_MS:-1000} / 1000 ))}"
}

# The Unix path of the executable e2e_start_program starts.
E2E_EXE_FILE=""
E2E_EXE_FILE_OF=""
e2e_program_file() {
    if [ -z "${E2E_EXE:-}" ]; then
        echo "$E2E_DIR/KDX_Lumo.exe"
        return
    fi
    if [ "$E2E_EXE_FILE_OF" != "$E2E_EXE@$WINEPREFIX" ]; then
        E2E_EXE_FILE=$(readlink -f "$(winepath -u "$E2E_EXE" 2>/dev/null | tr -d '\r')")
        E2E_EXE_FILE_OF="$E2E_EXE@$WINEPREFIX"
    fi
    echo "$E2E_EXE_FILE"
}

# The Linux process of a running program, found by what it is: the process
# that has this executable file (a Unix path) mapped as Wine maps a program's
# image. Not by descent from the script: with 32-bit Wine installed, `wine`
# hands a 64-bit program to start.exe, which starts it as a process of its
# own. Only processes of this Wine prefix: scripts side by side in other
# prefixes run the same helper programs. Prints the pid; false when there
# is none.
e2e_in_prefix() {  # pid
    { tr '\0' '\n' <"/proc/$1/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"
}
e2e_process_of() {  # file
    local p
    # Candidates: processes whose command line names the file (Wine puts
    # the Windows command line there).
    for p in $(pgrep -f -i -- "$(basename "$1")"); do
        e2e_in_prefix "$p" || continue
        F=" $1" awk 'substr($0, length($0) - length(ENVIRON["F"]) + 1) == ENVIRON["F"] { found = 1; exit }
            END { exit !found }' "/proc/$p/maps" 2>/dev/null && { echo "$p"; return 0; }
    done
    return 1
}

# The program e2e_start_program started (its Linux pid).
e2e_program_pid() { e2e_process_of "$(e2e_program_file)"; }

# The TCP ports some socket of this machine holds as its own end. The ports
# tried lie below the range the system hands out to outgoing connections
# (32768 and up), where one such end, though it accepts nothing, would keep
# the program from listening; a port given to E2E_PORT_FIRST may lie in it.
e2e_ports_held() { ss -Htan 2>/dev/null | awk '{ n = split($4, a, ":"); print a[n] }'; }

e2e_free_port() {
    # E2E_PORT_FIRST: where to look, so that scripts running side by side
    # (scripts/test.sh's lanes) do not take the same port.
    local p first=${E2E_PORT_FIRST:-27200} held
    held=$(e2e_ports_held)
    for p in $(seq "$first" $((first + 100))); do
        grep -qx "$p" <<<"$held" && continue
        if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then echo $p; return; fi
    done
}

# Starts the program with the simulated mouse; waits for its window, its port
# and its process (E2E_PROGRAM_PID). Extra arguments are environment
# assignments (VAR=value).
e2e_start_program() {
    E2E_PORT=$(e2e_free_port)
    (cd "$E2E_DIR" && env "$@" KORVIX3_SIMULATED_MOUSE=$E2E_PORT KORVIX3_SIMULATED_MOUSE_LOG="$E2E_LOG" \
        wine "${E2E_EXE:-KDX_Lumo.exe}" >"$E2E_DIR/wine.out" 2>&1) &
    E2E_PID=$!
    E2E_PROGRAM_PID=""
    local end=$((SECONDS + $(e2e_start_wait))) port=0
    while [ $SECONDS -lt $end ]; do
        E2E_WID=$(xdotool search --name '^KORVIX3$' 2>/dev/null | head -1)
        port=0
        (exec 3<>/dev/tcp/127.0.0.1/$E2E_PORT) 2>/dev/null && port=1
        if [ -n "$E2E_WID" ] && [ $port = 1 ]; then
            E2E_PROGRAM_PID=$(e2e_program_pid)
            if [ -n "$E2E_PROGRAM_PID" ]; then
                sleep 0.5
                return 0
            fi
        fi
        sleep 0.1
    done
    # A failure of its own: a script that stops here must not end with
    # nothing failed.
    E2E_PROGRAM_PID=$(e2e_program_pid)
    e2e_log "FAIL program did not come up within $(e2e_start_wait) s (a Wine start took ${E2E_WINE_START_MS:-?} ms):" \
        "window ${E2E_WID:-none}, port $E2E_PORT $([ $port = 1 ] && echo open || echo closed)," \
        "process ${E2E_PROGRAM_PID:-not found}, display $DISPLAY $(xdpyinfo >/dev/null 2>&1 && echo answering || echo gone);" \
        "it printed:"
    [ $port = 1 ] || ss -Htan "sport = :$E2E_PORT" 2>/dev/null | sed 's/^/    port held: /'
    tail -20 "$E2E_DIR/wine.out" 2>/dev/null | sed 's/^/    /'
    e2e_log "the processes of this prefix:"
    local p
    for p in $(pgrep -f -i 'wine|\.exe'); do
        e2e_in_prefix "$p" && ps -o pid=,ppid=,stat=,etimes=,args= -p "$p" 2>/dev/null | sed 's/^/    /'
    done
    E2E_FAILED=$((E2E_FAILED + 1))
    return 1
}

# True while the process lives: not ended, nor a zombie that the shell which
# started it has not waited for yet.
e2e_alive() {  # pid
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1) && [ -n "$state" ] && [ "$state" != Z ]
}

# True while the program's process is alive.
e2e_program_running() {
    [ -n "$E2E_PROGRAM_PID" ] || E2E_PROGRAM_PID=$(e2e_program_pid) || return 1
    e2e_alive "$E2E_PROGRAM_PID"
}

# Waits up to $1 seconds for the program to end.
e2e_wait_exit() {
    local i
    for i in $(seq $(( ${1:-10} * 10 ))); do
        e2e_program_running || return 0
        sleep 0.1
    done
    return 1
}

e2e_stop_program() {
    if [ -n "$E2E_PID" ] || e2e_program_running; then
        wineserver -k >/dev/null 2>&1
        # Gone before anything starts again: a start that meets the old
        # server on its way out may hang.
        timeout 30 wineserver -w >/dev/null 2>&1
        [ -n "$E2E_PID" ] && wait "$E2E_PID" 2>/dev/null
        e2e_wait_exit 10
    fi
    E2E_PID=""
    E2E_PROGRAM_PID=""
}

# One control-port command; prints the reply lines (without the final ".").
ctl() {
    local line
    exec 7<>/dev/tcp/127.0.0.1/$E2E_PORT || return 1
    printf '%s\n' "$*" >&7
    while IFS= read -r -t 10 line <&7; do
        line=${line%$'\r'}
        [ "$line" = "." ] && break
        printf '%s\n' "$line"
    done
    exec 7<&- 7>&-
}

# Window position on the screen: "X Y".
e2e_window_origin() {
    xdotool getwindowgeometry --shell "$E2E_WID" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}'
}

# A BUTTONPOS entry of a skin file: "x y width height". Page: main, color,
# advance or warning (LBWarning).
e2e_area() {
    local file
    case $1 in
        main) file=skin_main_en.ini ;; color) file=skin_color_en.ini ;;
        advance|advanced) file=skin_advance_en.ini ;; warning) file=LBWarning_en.ini ;;
    esac
    # The profile reader takes UTF-16 files with a byte-order mark as well as
    # single-byte ones.
    if [ "$(head -c 2 "$E2E_DIR/skins/$file" | od -An -tx1 | tr -d ' ')" = "fffe" ]; then
        iconv -f UTF-16 -t UTF-8 "$E2E_DIR/skins/$file" >/tmp/.e2e_ini.$$
    else
        cp "$E2E_DIR/skins/$file" /tmp/.e2e_ini.$$
    fi
    tr -d '\r' </tmp/.e2e_ini.$$ | awk -v key="$2" '
        /^\[/ { insec = ($0 == "[BUTTONPOS]") ; next }
        insec { split($0, kv, "="); gsub(/ /, "", kv[1]); if (kv[1] == key) { split(kv[2], f, ","); print f[2]+0, f[3]+0, f[4]+0, f[5]+0; exit } }'
    rm -f /tmp/.e2e_ini.$$
}

# Moves the pointer to the centre of an area (page, index) and clicks it.
e2e_click_area() {
    local geo ox oy
    read -r ox oy < <(e2e_window_origin)
    read -r ax ay aw ah < <(e2e_area "$1" "$2")
    e2e_click_at $((ox + ax + aw / 2)) $((oy + ay + ah / 2))
}

# Plain text of a skin or ini file, whatever its encoding (UTF-16 with a
# byte-order mark, or single-byte).
e2e_as_text() {
    if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = "fffe" ]; then
        iconv -f UTF-16 -t UTF-8 "$1"
    else
        cat "$1"
    fi | tr -d '\r'
}

# Value of a key of the copy's config.ini (the program writes it; sections
# and keys match without regard to case).
e2e_ini() {  # section key
    e2e_as_text "$E2E_DIR/config.ini" | awk -v s="[$(echo "$1" | tr A-Z a-z)]" -v k="$(echo "$2" | tr A-Z a-z)" '
        /^\[/ { insec = (tolower($0) == s); next }
        insec { i = index($0, "="); if (i && tolower(substr($0, 1, i - 1)) == k) { print substr($0, i + 1); exit } }'
}

# True once what a command prints is the text given, trying for up to 3 s:
# saves reach the disk from the program's saver thread, a moment after the
# reports and the window's changes.
e2e_becomes() {  # text command [arguments...]
    local want=$1 i
    shift
    for i in $(seq 30); do
        [ "$("$@")" = "$want" ] && return 0
        sleep 0.1
    done
    return 1
}

# True once a key of config.ini holds the value (waiting as e2e_becomes).
e2e_ini_is() { e2e_becomes "$3" e2e_ini "$1" "$2"; }  # section key value

# The ten reports a push of this section of config.ini sends (bytes as the
# simulated mouse lists them), worked out here from the section's codes.
e2e_expected_push() {  # section
    local ids=(1 2 3 5 4 6 9 7) b c fn level code led
    for b in 1 2 3 4 5 6 7 8; do
        c=$(( $(e2e_ini "$1" K$b) ))
        if [ "$c" -eq 6 ] || [ "$c" -eq 17 ] || [ "$c" -eq 18 ] || { [ "$c" -ge 26 ] && [ "$c" -le 52 ]; }; then fn=31
        elif [ "$c" -le 5 ]; then fn=$c
        elif [ "$c" -ge 11 ] && [ "$c" -le 16 ]; then fn=$((c - 4))
        elif [ "$c" -ge 21 ] && [ "$c" -le 25 ]; then fn=$((c - 8))
        else continue; fi                # codes without a device function send nothing
        printf '07 10 %02X %02X\n' "${ids[$((b - 1))]}" "$fn"
    done
    printf '07 11 %02X 00\n' "$(( $(e2e_ini "$1" WHEEL_STATUS) ))"
    level=$(( $(e2e_ini "$1" DPI_LEVEL) ))
    code=$(( $(e2e_ini "$1" DPI_SET$((level + 1))) ))
    led=$(( $(e2e_ini "$1" LED_STATUS) ))
    printf '07 09 %02X %02X\n' "$level" "$(( ((code + 8) * 16 + led) % 256 ))"
}

# Key of section Macros of the copy's Macro.dat.
e2e_macro_value() {
    e2e_as_text "$E2E_DIR/Macro.dat" | awk -v k="$1" '
        /^\[/ { insec = (tolower($0) == "[macros]"); next }
        insec { i = index($0, "="); if (i && tolower(substr($0, 1, i - 1)) == tolower(k)) { print substr($0, i + 1); exit } }'
}

# Byte $2 of macro record $1, as a number; "key action delay" of event $2 of record $1.
e2e_macro_byte() { local v; v=$(e2e_macro_value "$1"); echo $((10#${v:$(($2 * 3)):3})); }
e2e_macro_event() {
    local b=$((44 + 4 * $2))
    echo "$(e2e_macro_byte "$1" $b) $(e2e_macro_byte "$1" $((b + 1))) $(( $(e2e_macro_byte "$1" $((b + 2))) + 256 * $(e2e_macro_byte "$1" $((b + 3))) ))"
}

# How many function-menu windows are shown.
e2e_menu_windows() { xdotool search --onlyvisible --name '^MainMenuDlg$' 2>/dev/null | wc -l; }

# Waits up to 30 s for the function menus to be gone. Under Xvfb, with no
# window manager, Wine can take seconds to take a popup down.
e2e_menu_gone() {
    local i
    for i in $(seq 150); do
        [ "$(e2e_menu_windows)" -eq 0 ] && return 0
        sleep 0.2
    done
    return 1
}

# Screen coordinates.
e2e_click_at() {
    xdotool mousemove "$1" "$2"
    sleep 0.15
    xdotool mousemove "$(( $1 + 1 ))" "$2"
    sleep 0.15
    xdotool click 1
    sleep 0.4
}

e2e_screenshot() { import -window root "$1"; }

# Colour of a screen pixel in a screenshot: "R G B".
e2e_pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}

e2e_check() {
    local what=$1
    shift
    if "$@"; then
        E2E_PASSED=$((E2E_PASSED + 1))
        e2e_log "ok   $what"
    else
        E2E_FAILED=$((E2E_FAILED + 1))
        e2e_log "FAIL $what"
        return 1
    fi
}

e2e_end() {
    e2e_stop_program
    [ -n "${E2E_XVFB_PID:-}" ] && kill "$E2E_XVFB_PID" 2>/dev/null
    echo "$E2E_NAME: $E2E_PASSED passed, $E2E_FAILED failed"
    [ "$E2E_FAILED" -eq 0 ]
}

# The accessibility client (tests/e2e/acc_client), a screen reader's view of
# the windows: `acc VERB ARGS...` prints what `acc_client VERB ARGS...` prints
# and returns its status. A Wine start costs a second or more, so a script that
# asks often calls e2e_acc_start once: one client then answers every call, each
# looking the window up afresh. Without it, or once it is gone (e2e_stop_program
# ends it too), each call starts its own client.
E2E_ACC_CLIENT=${KDX_ACC_CLIENT:-$(e2e_helper acc_client)}
E2E_ACC_PID=""
e2e_acc_start() {
    local dir
    dir=$(mktemp -d /tmp/kdx-acc-XXXXXX)
    mkfifo "$dir/in" "$dir/out"
    wine "$E2E_ACC_CLIENT" serve <"$dir/in" >"$dir/out" 2>/dev/null &
    E2E_ACC_PID=$!
    exec {E2E_ACC_IN}>"$dir/in" {E2E_ACC_OUT}<"$dir/out"
    rm -rf "$dir"
}

e2e_acc_stop() {
    [ -n "$E2E_ACC_PID" ] || return 0
    exec {E2E_ACC_IN}>&- {E2E_ACC_OUT}<&-
    kill "$E2E_ACC_PID" 2>/dev/null
    wait "$E2E_ACC_PID" 2>/dev/null
    E2E_ACC_PID=""
}

acc() {
    if [ -n "$E2E_ACC_PID" ] && kill -0 "$E2E_ACC_PID" 2>/dev/null; then
        local line
        # In a subshell: a client gone meanwhile must not end the script
        # through SIGPIPE.
        if (IFS=$'\t'; printf '%s\n' "$*" >&"$E2E_ACC_IN") 2>/dev/null; then
            while IFS= read -r -t 60 line <&"$E2E_ACC_OUT"; do
                line=${line%$'\r'}
                [[ $line == $'\x1e'* ]] && return "${line#?}"
                printf '%s\n' "$line"
            done
        fi
        # No answer: the stream cannot be trusted any more.
        kill "$E2E_ACC_PID" 2>/dev/null
        return 1
    fi
    wine "$E2E_ACC_CLIENT" "$@" 2>/dev/null | tr -d '\r'
}
