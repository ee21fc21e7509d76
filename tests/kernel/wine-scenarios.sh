#!/bin/sh
# The kernel tier's Wine stage, inside the machine (PID 1 of the Debian root
# that tests/kernel/wine-init hands over to): KDX_Lumo.exe and kdxctl.exe,
# x86_64 and the release build (i686), against the virtual KORVIX3 through
# Wine's hidraw bus, with no simulated mouse. One line per scenario, as in
# scenarios.sh. The steps of one build follow each other: the program is
# started once and goes through all of them.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root USER=root WINEPREFIX=/root/.wine WINEDEBUG=-all
export DISPLAY=:0 LC_ALL=C.UTF-8
BUSYBOX=/kdx/busybox

. /kdx/guest.sh

# --- the machine ---------------------------------------------------------
# The root has no mount of its own (mmdebstrap's smallest variant).
mount() { "$BUSYBOX" mount "$@"; }
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
hostname kdx
# Wine hears of hidraw nodes coming and going from udev.
/lib/systemd/systemd-udevd --daemon
udevadm trigger --action=add
udevadm settle --timeout=30
Xvfb :0 -screen 0 1024x768x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
wait_for 300 xdotool getdisplaygeometry || say "FAIL wine_machine: no X server"

# --- the mouse -----------------------------------------------------------
# One node per collection (Wine makes one HID interface per node, with the
# usage of its first collection); its nodes go and come a moment apart (Wine
# may miss one of several that go at once).
LOG=/tmp/m.log
mouse_start() {
    rm -f "$LOG" /tmp/m.ctl
    /kdx/korvix3-uhid --shape each --gap 400 --phys usb-kdx-m --log "$LOG" --control /tmp/m.ctl &
    MOUSE=$!
    wait_for 100 has "$LOG" '^# created features'
    udevadm settle --timeout=30
}
reports_at_least() { [ "$(reports_of m | wc -l)" -ge "$1" ]; }
last_report_is() { [ "$(reports_of m | tail -1)" = "$1" ]; }
no_hidraw() { [ -z "$(ls /sys/class/hidraw)" ]; }
# After mark M the mouse got what /tmp/want holds (waited for up to TENTHS),
# and no more within five seconds.
got_since() {  # mark, tenths
    wait_for "$2" reports_since_at_least m "$1" "$(wc -l </tmp/want)"
    sleep 5
    since m "$1" >/tmp/got
    cmp -s /tmp/want /tmp/got
}

# --- the programs --------------------------------------------------------
# The loader of the build's own width: the wine wrapper would start a 64-bit
# program through start.exe, not as its child.
winerun() {  # arch, program, arguments...
    case $1 in
        x86_64) _loader=/usr/lib/wine/wine64 ;;
        *) _loader=/usr/lib/wine/wine ;;
    esac
    shift
    "$_loader" "$@"
}
# The status line as a screen reader reads it.
status_line() {
    winerun x86_64 /kdx/acc_client.exe list KORVIX3 2>/dev/null | tr -d '\r' | awk -F'\t' '$2 == 41 { print $4; exit }'
}
status_is() { [ "$(status_line)" = "$1" ]; }
status_becomes() {  # text, tries (each a screen reader's start)
    _tries=$2
    while [ "$_tries" -gt 0 ]; do
        status_is "$1" && return 0
        _tries=$((_tries - 1))
        sleep 1
    done
    return 1
}
NOT_CONNECTED="KORVIX3 not connected,waiting for the mouse..."
DRIVER_WORKS="OK,driver is working..."

# What a failed step leaves to go by: what the window says, what Wine's bus
# shows to another program, what the mouse saw last.
diagnose() {
    echo "status line: $(status_line); kdxctl.exe devices sees $(collections_seen) collections;" \
        "mouse: $(tail -8 "$LOG" | tr '\n' '|')"
}
# The mouse's collections that Wine's bus shows to a program.
collections_seen() { (cd /tmp && winerun x86_64 /kdx/x86_64/kdxctl.exe devices) 2>&1 | tr -d '\r' | grep -c 'usage page'; }
# Unplugged as far as Wine knows: a new plug is not taken for the old mouse
# (Wine 8 may drop the arrival of a node whose removal it has not finished).
bus_empty() { [ "$(collections_seen)" = 0 ]; }
unplug() {
    mctl m unplug
    status_becomes "$NOT_CONNECTED" 60 && wait_for 300 bus_empty
}

# One step: its line, and whether the next may build on it.
step() {  # name, result (0 ok), why
    if [ "$2" = 0 ]; then
        say "ok $1"
    else
        say "FAIL $1: $3"
    fi
}

one_build() {
    arch=$1
    dir=/tmp/KDX_Lumo-$arch
    rm -rf "$dir"
    cp -a "/kdx/$arch" "$dir"
    cp /kdx/agent.ini "$dir/config.ini"
    mouse_start

    # Discovery: kdxctl.exe lists the collections as the program finds them.
    (cd "$dir" && winerun "$arch" kdxctl.exe devices) >/tmp/devices.out 2>&1
    rc=$?
    tr -d '\r' </tmp/devices.out >/tmp/devices.txt
    ok=1
    [ $rc = 0 ] && has /tmp/devices.txt 'usage page 0xFF01 usage 0x0001 .*feature collection' &&
        has /tmp/devices.txt 'usage page 0xFF00 usage 0x0001 .*input collection' && ok=0
    step "wine_devices_$arch" $ok "exit $rc: $(tr '\n' '|' </tmp/devices.txt)"

    # Start-up: the push of profile 1, as kdxctl reports it.
    (cd "$dir" && winerun "$arch" KDX_Lumo.exe >/tmp/program.out 2>&1) &
    cp /kdx/push1 /tmp/want
    wait_for 1200 reports_at_least 10
    reports_of m >/tmp/got
    ok=1
    cmp -s /tmp/want /tmp/got && ok=0
    step "wine_push_$arch" $ok "got $(tr '\n' ',' </tmp/got) $(tr '\n' '|' </tmp/program.out | tail -c 300)"
    if [ $ok != 0 ]; then
        # Nothing to build on: the program is not talking to the mouse.
        for s in activation copy dpi unplug replug refused close; do say "FAIL wine_${s}_$arch: no start-up push"; done
        end_build
        return
    fi

    # The activation click, then a copy press (Ctrl+C, seen by a low-level
    # keyboard hook) and a DPI press (its report back to the mouse).
    mctl m click 2
    status_becomes "$DRIVER_WORKS" 30
    step "wine_activation_$arch" $? "status line: $(status_line)"
    rm -f /tmp/keys.log
    winerun x86_64 /kdx/key_logger.exe 'Z:\tmp\keys.log' >/dev/null 2>&1 &
    wait_for 300 has /tmp/keys.log '^ready'
    sleep 1
    mctl m click 3
    wait_for 100 has /tmp/keys.log '^up 11'
    grep -E '^(down|up) ' /tmp/keys.log | tr -d '\r' >/tmp/keys.txt
    printf 'down 11\ndown 43\nup 43\nup 11\n' >/tmp/want
    ok=1
    cmp -s /tmp/want /tmp/keys.txt && ok=0
    step "wine_copy_$arch" $ok "keys: $(tr '\n' ',' </tmp/keys.log)"
    pkill -f key_logger.exe
    mark m dpi
    mctl m click 8
    echo "07 09 01 A0" >/tmp/want
    got_since dpi 300
    step "wine_dpi_$arch" $? "got $(since m dpi | tr '\n' ',')"

    # Unplugged: the program stays and says so.
    unplug
    rc=$?
    step "wine_unplug_$arch" $rc "$([ $rc = 0 ] || diagnose)"

    # Plugged in again: one push of what the last one sent, with the DPI
    # level chosen since.
    mark m plug
    mctl m plug
    { head -9 /kdx/push1; echo "07 09 01 A0"; } >/tmp/push
    cp /tmp/push /tmp/want
    got_since plug 600
    rc=$?
    step "wine_replug_$arch" $rc "got $(since m plug | tr '\n' ','); $([ $rc = 0 ] || diagnose)"

    # Plugged in again refusing the first report: the push goes on, and
    # comes again whole.
    unplug
    mark m refused
    mctl m refuse 1
    mctl m plug
    { echo "07 10 01 01 refused"; tail -n +2 /tmp/push; cat /tmp/push; } >/tmp/want
    got_since refused 600
    rc=$?
    step "wine_refused_$arch" $rc "got $(since m refused | tr '\n' ','); $([ $rc = 0 ] || diagnose)"

    # "Exit Driver" (the tray menu's command): the close report last. (Alt+F4
    # typed through the X server with xdotool did not close the window in
    # this machine.)
    before=$(status_line)
    winerun x86_64 /kdx/window_probe.exe command KORVIX3 32800 >/dev/null 2>&1
    wait_for 300 last_report_is "07 20 00 00"
    rc=$?
    why="last report $(reports_of m | tail -1); status line before: $before; programs running: $(pgrep -c -f KDX_Lumo.exe); the mouse's log since the re-plug: $(sed -n '/^# mark refused$/,$p' "$LOG" | tr '\n' '|')"
    step "wine_close_$arch" $rc "$why"
    end_build
}

end_build() {
    wineserver -k 2>/dev/null
    mctl m quit
    wait "$MOUSE" 2>/dev/null
    wait_for 100 no_hidraw
}

# The builds named on run.sh's command line (x86_64, i686), else both.
BUILDS=$(grep -oE 'x86_64|i686' /kdx/only | tr '\n' ' ')
for arch in ${BUILDS:-x86_64 i686}; do one_build "$arch"; done
echo kernel-scenarios-done
$BUSYBOX poweroff -f
