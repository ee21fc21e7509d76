#!/bin/sh
# The kernel tier's scenarios, inside the machine that tests/kernel/run.sh
# boots: kdxctl against a virtual KORVIX3 (korvix3-uhid) through the kernel's
# uhid, hid core, hidraw, evdev and uinput. One line per scenario,
# "kernel-scenario: ok NAME" or "kernel-scenario: FAIL NAME: why".
#
#   scenarios.sh [NAME...]   only these
ONLY="$*"
KEYBOARD="KDX_Lumo virtual input"
AGENT_DIR=/tmp/agent
CONFIG=$AGENT_DIR/config.ini

. /kdx/guest.sh

# A process that has ended (a child that was not waited for is a zombie).
ended() { [ ! -e "/proc/$1" ] || grep -q '^[0-9]* (.*) Z' "/proc/$1/stat"; }

# --- the virtual mice ----------------------------------------------------

MICE=""
# Starts a virtual mouse named ID (its log /tmp/ID.log, its commands
# /tmp/ID.ctl, its USB path usb-kdx-ID) and waits for its hidraw nodes.
mouse() {  # id, korvix3-uhid options...
    _id=$1
    shift
    rm -f "/tmp/$_id.log" "/tmp/$_id.ctl"
    korvix3-uhid --log "/tmp/$_id.log" --control "/tmp/$_id.ctl" --phys "usb-kdx-$_id" "$@" &
    eval "MOUSE_$_id=$!"
    MICE="$MICE $_id"
    wait_for 100 plugged "$_id"
}
# Every device the mouse made has its node, and no more.
plugged() {
    _made=$(grep -c '^# created' "/tmp/$1.log")
    _gone=$(grep -c '^# destroyed' "/tmp/$1.log")
    [ $((_made - _gone)) -gt 0 ] || return 1
    [ "$(nodes_of "$1" | wc -l)" -eq $((_made - _gone)) ] || return 1
    for _node in $(nodes_of "$1"); do [ -c "$_node" ] || return 1; done
}
unplugged() { [ -z "$(nodes_of "$1")" ]; }
# The /dev/hidrawN nodes of mouse ID; with N, the node of its N-th interface
# (split: 0 pointer, 1 vendor; each: 0 pointer, 1 input, 2 feature).
nodes_of() {  # id [interface]
    for _u in /sys/class/hidraw/hidraw*/device/uevent; do
        [ -f "$_u" ] || continue
        if grep -q "^HID_PHYS=usb-kdx-$1/input${2:-[0-9]*}\$" "$_u"; then
            _n=${_u#/sys/class/hidraw/}
            echo "/dev/${_n%%/*}"
        fi
    done
}
stop_mice() {
    for _id in $MICE; do
        eval "_pid=\$MOUSE_$_id"
        mctl "$_id" quit
        wait_for 30 ended "$_pid" || kill -9 "$_pid" 2>/dev/null
        wait "$_pid" 2>/dev/null
    done
    MICE=""
}

# --- the agent -----------------------------------------------------------

# A fresh folder: config.ini (profile 1 or the one named) and Macro.dat with
# the macros "tap" (code 41) and "hold" (code 42, holds left Shift for a
# minute).
agent_folder() {  # [profile]
    rm -rf "$AGENT_DIR"
    mkdir -p "$AGENT_DIR"
    sed "s/^CurConfig=.*/CurConfig=${1:-1}/" /kdx/agent.ini >"$CONFIG"
    kdxctl macro import --file "$AGENT_DIR/Macro.dat" /kdx/tap.macro >/dev/null
    kdxctl macro import --file "$AGENT_DIR/Macro.dat" /kdx/hold.macro >/dev/null
    chown -R 1000:1000 "$AGENT_DIR"
}
AGENTS=""
# Starts `kdxctl run` on the folder, as root or (as_user) as the user kdx
# with the runtime folder a login gives; its pid in $AGENT, its messages in
# $AGENT_DIR/errN.
agent() {  # [as_user], n
    if [ "$1" = as_user ]; then
        su -s /bin/sh kdx -c "XDG_RUNTIME_DIR=/run/user/1000 exec kdxctl run --config $CONFIG" \
            >"$AGENT_DIR/out$2" 2>"$AGENT_DIR/err$2" &
    else
        kdxctl run --config "$CONFIG" >"$AGENT_DIR/out$1" 2>"$AGENT_DIR/err$1" &
    fi
    AGENT=$!
    AGENTS="$AGENTS $AGENT"
}
prompted() { wait_for "${2:-200}" has "$AGENT_DIR/err$1" 'click key \['; }
# Ends the agent with these signals, one after the other; its exit code in $RC.
signal_agent() {  # pid, signal...
    _pid=$1
    shift
    for _s in "$@"; do kill "-$_s" "$_pid"; done
    if wait_for 200 ended "$_pid"; then
        wait "$_pid"
        RC=$?
    else
        RC=timeout
    fi
}
stop_agents() {
    for _pid in $AGENTS; do
        ended "$_pid" || kill -9 "$_pid" 2>/dev/null
        wait "$_pid" 2>/dev/null
    done
    AGENTS=""
}

# What the uinput device types, from its creation on.
KEYS_PID=""
keys() {
    # Gone first: the redirection below truncates the file only once the
    # reader has started, and a word of the last one must not count.
    rm -f /tmp/keys
    evdev-print "$KEYBOARD" 120 >/tmp/keys &
    KEYS_PID=$!
    wait_for 100 has /tmp/keys '^ready'
}
key_count() { grep -c '^key ' /tmp/keys; }
# Clicks button B and waits for the keys it types to have come.
click_for_keys() {  # mouse, button
    _before=$(key_count)
    mctl "$1" click "$2"
    wait_for 60 key_count_above "$_before" || return 1
    sleep 0.3
}
key_count_above() { [ "$(key_count)" -gt "$1" ]; }

cleanup() {
    stop_agents
    [ -n "$KEYS_PID" ] && kill "$KEYS_PID" 2>/dev/null && wait "$KEYS_PID" 2>/dev/null
    KEYS_PID=""
    stop_mice
    for _pid in $(pidof evdev-print kdxctl korvix3-uhid); do kill -9 "$_pid"; done
    wait_for 50 no_hidraw
    chmod 600 /dev/uinput 2>/dev/null
}
no_hidraw() { ! ls /sys/class/hidraw/hidraw* >/dev/null 2>&1; }

# Runs s_NAME if wanted; it fails by returning false or by setting WHY.
scenario() {
    if [ -n "$ONLY" ]; then
        case " $ONLY " in *" $1 "*) ;; *) return 0 ;; esac
    fi
    WHY=""
    if "s_$1" && [ -z "$WHY" ]; then
        say "ok $1"
    else
        say "FAIL $1: ${WHY:-failed}"
    fi
    cleanup
}

# --- scenarios -----------------------------------------------------------

# The collections as `kdxctl devices` lists them.
POINTER_ROLE="usage page 0x0001 usage 0x0002  input 5 output 0 feature 0"
INPUT_ROLE="usage page 0xFF00 usage 0x0001  input 8 output 0 feature 0  input collection (button events come from here)"
FEATURE_ROLE="usage page 0xFF01 usage 0x0001  input 0 output 0 feature 8  feature collection (the profile goes here)"

s_devices_shapes() {
    mouse other --shape split --vendor 1234 --product 5678 --name "Another mouse" || { WHY="no other mouse"; return 1; }
    for shape in all split each; do
        mouse k --shape $shape || { WHY="$shape: no nodes"; return 1; }
        case $shape in
            all) _n=$(nodes_of k)
                printf '%s\n' "$_n#1  $POINTER_ROLE" "$_n#2  $INPUT_ROLE" "$_n#3  $FEATURE_ROLE" ;;
            split) _v=$(nodes_of k 1)
                printf '%s\n' "$(nodes_of k 0)  $POINTER_ROLE" "$_v#1  $INPUT_ROLE" "$_v#2  $FEATURE_ROLE" ;;
            each) printf '%s\n' "$(nodes_of k 0)  $POINTER_ROLE" "$(nodes_of k 1)  $INPUT_ROLE" \
                "$(nodes_of k 2)  $FEATURE_ROLE" ;;
        esac >/tmp/devices.want
        kdxctl devices >/tmp/devices.out 2>/tmp/devices.err
        _rc=$?
        [ $_rc = 0 ] || WHY="$WHY $shape: exit $_rc: $(cat /tmp/devices.err);"
        cmp -s /tmp/devices.want /tmp/devices.out || WHY="$WHY $shape: listed $(cat /tmp/devices.out);"
        mctl k quit
        wait_for 50 unplugged k
        eval "wait \$MOUSE_k"
        MICE=" other"
    done
}

s_apply_reports() {
    mouse k --shape split || return 1
    agent_folder
    for n in 1 2; do
        mark k "apply$n"
        kdxctl reports --config "$CONFIG" $n >/tmp/want
        [ $n = 1 ] && _arg="" || _arg=$n  # 1 is CurConfig: apply without a number
        kdxctl apply --config "$CONFIG" $_arg >/tmp/out 2>/tmp/err || WHY="$WHY apply $_arg: exit $?: $(cat /tmp/err);"
        cmp -s /tmp/want /tmp/out || WHY="$WHY apply $_arg printed $(cat /tmp/out);"
        wait_for 20 reports_since_at_least k "apply$n" 10
        since k "apply$n" >/tmp/got
        cmp -s /tmp/want /tmp/got || WHY="$WHY apply $_arg: the mouse got $(cat /tmp/got);"
    done
    # Level 3 of profile 1: DPI code 4, lighting 0.
    mark k dpi
    echo "07 09 02 C0" >/tmp/want
    kdxctl dpi --config "$CONFIG" 3 >/tmp/out 2>/tmp/err || WHY="$WHY dpi 3: exit $?: $(cat /tmp/err);"
    cmp -s /tmp/want /tmp/out || WHY="$WHY dpi printed $(cat /tmp/out);"
    wait_for 20 reports_since_at_least k dpi 1
    since k dpi >/tmp/got
    cmp -s /tmp/want /tmp/got || WHY="$WHY dpi: the mouse got $(cat /tmp/got);"
}

s_apply_refused() {
    mouse k --shape split || return 1
    agent_folder
    mctl k refuse 1
    kdxctl apply --config "$CONFIG" >/tmp/out 2>/tmp/err
    _rc=$?
    [ $_rc = 1 ] || WHY="exit $_rc;"
    has /tmp/err "did not take the report 07 10 01 01" || WHY="$WHY said: $(cat /tmp/err)"
    [ "$(reports_of k)" = "07 10 01 01 refused" ] || WHY="$WHY the mouse got: $(reports_of k)"
}

# Profile 1's host-side buttons, one after the other, each as the keys it
# types or the reports it sends: the golden sequence of a session.
s_run_buttons() {
    mouse k --shape split || return 1
    agent_folder
    agent 1
    prompted 1 || { WHY="no prompt: $(cat $AGENT_DIR/err1)"; return 1; }
    keys || { WHY="no uinput device"; return 1; }
    kdxctl reports --config /kdx/agent.ini 1 >/tmp/want
    reports_of k >/tmp/got
    cmp -s /tmp/want /tmp/got || WHY="pushed $(cat /tmp/got);"
    # The copy button's event before the activation click does nothing.
    mctl k press 3
    sleep 0.5
    [ "$(key_count)" = 0 ] || WHY="$WHY typed before the activation click;"
    mctl k click 2
    wait_for 100 has "$AGENT_DIR/err1" 'OK,driver is working' || WHY="$WHY not activated;"
    for b in 3 4 5 6 7; do
        click_for_keys k $b || WHY="$WHY button $b typed nothing;"
    done
    cat >/tmp/want <<'EOF'
key 29 1
key 46 1
key 46 0
key 29 0
key 29 1
key 47 1
key 47 0
key 29 0
key 29 1
key 44 1
key 44 0
key 29 0
key 113 1
key 113 0
key 30 1
key 30 0
EOF
    grep '^key ' /tmp/keys >/tmp/got
    cmp -s /tmp/want /tmp/got || WHY="$WHY typed: $(tr '\n' ',' </tmp/got);"
    # DPI up: level 2 (code 2), its report back to the mouse.
    mark k dpi
    mctl k click 8
    wait_for 30 reports_since_at_least k dpi 1
    [ "$(since k dpi)" = "07 09 01 A0" ] || WHY="$WHY DPI up sent: $(since k dpi);"
    # Next profile: profile 2's push, and the activation prompt again.
    mark k next
    mctl k click 2
    wait_for 50 reports_since_at_least k next 10
    kdxctl reports --config /kdx/agent.ini 2 >/tmp/want
    since k next >/tmp/got
    cmp -s /tmp/want /tmp/got || WHY="$WHY next profile pushed $(cat /tmp/got);"
    wait_for 30 lines_at_least "$AGENT_DIR/err1" 'click key \[2\]' 2 || WHY="$WHY no second prompt;"
    signal_agent "$AGENT" TERM
    [ "$RC" = 0 ] || WHY="$WHY exit $RC;"
    [ "$(reports_of k | tail -1)" = "07 20 00 00" ] || WHY="$WHY no close report;"
    grep -q '^CurConfig=2$' "$CONFIG" || WHY="$WHY CurConfig not saved;"
    sed -n '/^\[Config1\]/,/^\[/p' "$CONFIG" | grep -q '^DPI_LEVEL=1$' || WHY="$WHY DPI level not saved;"
}

# An activated agent on mouse k (profile 1).
active_agent() {  # [profile]
    agent_folder "$1"
    agent 1
    prompted 1 || { WHY="no prompt: $(cat $AGENT_DIR/err1)"; return 1; }
    mctl k click 2
    wait_for 100 has "$AGENT_DIR/err1" 'OK,driver is working' || { WHY="not activated"; return 1; }
}

# After mark M the mouse got what /tmp/want holds, and no more within three
# seconds.
got_since() {  # mark
    wait_for 120 reports_since_at_least k "$1" "$(wc -l </tmp/want)" || { WHY="$WHY got $(since k "$1" | tr '\n' ',');"; return 1; }
    sleep 3
    since k "$1" >/tmp/got
    cmp -s /tmp/want /tmp/got || WHY="$WHY got $(tr '\n' ',' </tmp/got);"
}

# The activated agent's mouse unplugged and plugged in again, refusing its
# first N reports then: one push comes, again after a refusal, and the
# activation click is asked for again.
replug_case() {  # N
    mouse k --shape split || return 1
    active_agent || return 1
    mark k replug
    mctl k unplug
    wait_for 50 has "$AGENT_DIR/err1" 'is gone' || WHY="gone unnoticed;"
    mctl k refuse "$1"
    mctl k plug
    kdxctl reports --config /kdx/agent.ini 1 >/tmp/push
    if [ "$1" = 0 ]; then
        cp /tmp/push /tmp/want
    else
        # The push goes on past the refused report (as every push does), and
        # the whole push comes again.
        { echo "07 10 01 01 refused"; tail -n +2 /tmp/push; cat /tmp/push; } >/tmp/want
    fi
    got_since replug
    wait_for 30 lines_at_least "$AGENT_DIR/err1" 'click key \[2\]' 2 || WHY="$WHY no second prompt;"
}
s_replug() { replug_case 0; }
s_replug_refused() { replug_case 1; }

s_resume() {
    mouse k --shape split || return 1
    active_agent || return 1
    mark k resume
    echo 0 >/sys/class/rtc/rtc0/wakealarm
    echo +3 >/sys/class/rtc/rtc0/wakealarm
    echo mem >/sys/power/state 2>/tmp/suspend.err || echo freeze >/sys/power/state 2>>/tmp/suspend.err ||
        { WHY="cannot suspend: $(cat /tmp/suspend.err)"; return 1; }
    kdxctl reports --config /kdx/agent.ini 1 >/tmp/want
    got_since resume
    has "$AGENT_DIR/err1" 'woke up' || WHY="$WHY resume not told;"
}

# A macro holds left Shift; the signals end the agent: Shift is let go, the
# virtual device goes, the mouse gets the close report, exit 0.
signal_case() {  # signal...
    mouse k --shape split || return 1
    active_agent 2 || return 1
    keys || { WHY="no uinput device"; return 1; }
    mctl k click 7
    wait_for 30 has /tmp/keys "^key 42 1$" || { WHY="the macro held nothing: $(tr "\n" , </tmp/keys)"; return 1; }
    signal_agent "$AGENT" "$@"
    [ "$RC" = 0 ] || WHY="exit $RC;"
    wait_for 30 has /tmp/keys '^gone' || WHY="$WHY the virtual device stayed;"
    [ "$(grep '^key 42 ' /tmp/keys | tail -1)" = "key 42 0" ] || WHY="$WHY Shift still held;"
    [ "$(reports_of k | tail -1)" = "07 20 00 00" ] || WHY="$WHY last report $(reports_of k | tail -1);"
}
s_signal_TERM() { signal_case TERM; }
s_signal_INT() { signal_case INT; }
s_signal_HUP() { signal_case HUP; }
s_signal_QUIT() { signal_case QUIT; }
s_signal_TERM_HUP() { signal_case TERM HUP; }

# kdxctl run as the user, with the mouse's nodes or /dev/uinput (or both)
# open to them: it exits 1 and says each text (@vendor@ stands for the
# mouse's vendor node).
refused_as_user() {  # "hidraw uinput" (what is open to the user), text...
    mouse k --shape split || return 1
    agent_folder
    case $1 in *hidraw*) chmod 666 $(nodes_of k) ;; esac
    case $1 in *uinput*) chmod 666 /dev/uinput ;; esac
    shift
    agent as_user 1
    signal_agent "$AGENT"  # waits for its end
    [ "$RC" = 1 ] || WHY="exit $RC;"
    for _text in "$@"; do
        _text=$(echo "$_text" | sed "s|@vendor@|$(nodes_of k 1)|")
        has "$AGENT_DIR/err1" "$_text" || WHY="$WHY did not say '$_text': $(cat $AGENT_DIR/err1);"
    done
}
s_no_uinput_module() { refused_as_user hidraw "/dev/uinput does not exist" "modprobe uinput"; }
s_user_uinput_denied() { refused_as_user hidraw "no permission to open /dev/uinput" "70-kdx-uinput.rules"; }
s_user_hidraw_denied() {
    refused_as_user uinput "no permission to open @vendor@," "70-korvix3.rules"
}

# Only the pointer's node is closed to the user: devices lists the mouse all
# the same (its collections come from sysfs) and is content, as apply is.
s_devices_pointer_closed() {
    mouse k --shape split || return 1
    chmod 666 "$(nodes_of k 1)"
    su -s /bin/sh kdx -c "kdxctl devices" >/tmp/devices.out 2>/tmp/devices.err
    _rc=$?
    [ $_rc = 0 ] || WHY="exit $_rc: $(cat /tmp/devices.err)"
    [ "$(grep -c '^/dev/hidraw' /tmp/devices.out)" = 3 ] || WHY="$WHY listed $(cat /tmp/devices.out)"
}

# Listing the collections opens no node of the pointer.
s_devices_leave_pointer() {
    mouse k --shape split || return 1
    kdxctl devices >/tmp/devices.out 2>&1 || WHY="exit $?: $(cat /tmp/devices.out);"
    sleep 0.3
    has /tmp/k.log '^# opened pointer' && WHY="$WHY opened the pointer's node;"
    return 0
}

# The agent never opens the pointer (neither its hidraw node nor its event
# node) and never grabs it: the mouse still moves for everybody else.
s_pointer_untouched() {
    mouse k --shape split --name "KORVIX3 pointer" || return 1
    active_agent || return 1
    sleep 0.5
    has /tmp/k.log '^# opened pointer' && WHY="the agent opened the pointer;"
    rm -f /tmp/pointer
    evdev-print "KORVIX3 pointer" 10 >/tmp/pointer &
    KEYS_PID=$!
    wait_for 50 has /tmp/pointer '^ready' || { WHY="$WHY no pointer device"; return 1; }
    has /tmp/pointer 'grab busy' && WHY="$WHY the pointer is grabbed;"
    mctl k move 5 -3
    wait_for 30 has /tmp/pointer '^rel 1 -3$' || WHY="$WHY the pointer did not move: $(cat /tmp/pointer);"
    has /tmp/pointer '^rel 0 5$' || WHY="$WHY no X motion;"
}

s_two_mice() {
    mouse a --shape split || return 1
    mouse b --shape split || return 1
    agent_folder
    agent 1
    prompted 1 || { WHY="no prompt: $(cat $AGENT_DIR/err1)"; return 1; }
    sleep 1
    [ "$(reports_of a | wc -l)" = 10 ] || WHY="the first mouse got $(reports_of a | wc -l) reports;"
    [ "$(reports_of b | wc -l)" = 0 ] || WHY="$WHY the second mouse got $(reports_of b | wc -l) reports;"
    _b=$(nodes_of b 1)
    mctl a unplug
    wait_for 60 lines_at_least /tmp/b.log '^07 09 ' 1 || { WHY="$WHY the second mouse got no push"; return 1; }
    wait_for 30 lines_at_least "$AGENT_DIR/err1" 'click key \[' 2
    sed -n '/is gone/,$p' "$AGENT_DIR/err1" >/tmp/after
    has /tmp/after "usb-kdx-b" || WHY="$WHY did not name the mouse now used: $(tr '\n' '|' </tmp/after);"
    has /tmp/after "is back" && WHY="$WHY said the KORVIX3 is back;"
    return 0
}

s_two_agents() {
    mouse k --shape split || return 1
    agent_folder
    chmod 666 $(nodes_of k) /dev/uinput
    agent as_user 1
    prompted 1 || { WHY="no prompt: $(cat $AGENT_DIR/err1)"; return 1; }
    _first=$(pidof kdxctl)
    agent as_user 2
    if wait_for 50 ended "$AGENT"; then
        wait "$AGENT"
        _rc=$?
        [ "$_rc" = 1 ] || WHY="the second exited $_rc;"
        has "$AGENT_DIR/err2" "process $_first" || WHY="$WHY said: $(cat $AGENT_DIR/err2)"
    else
        WHY="the second runs too;"
    fi
    [ "$(reports_of k | grep -c '^07 09 ')" = 1 ] || WHY="$WHY the mouse got $(reports_of k | grep -c '^07 09 ') pushes;"
}

# The udev rule tags the mouse's nodes for the seat's user (uaccess), found
# by the hid device's own name, and no other device's.
s_udev_rule() {
    mouse k --shape split || return 1
    mouse other --shape split --vendor 1234 --product 5678 --name "Another mouse" || return 1
    mkdir -p /etc/udev/rules.d /run/udev
    cp /kdx/70-korvix3.rules /etc/udev/rules.d/
    for n in $(nodes_of k); do
        udevadm test --action=add "/class/hidraw/${n#/dev/}" >/tmp/udev.out 2>&1
        grep -qE '^(TAGS|CURRENT_TAGS)=.*:uaccess:' /tmp/udev.out || WHY="$WHY $n not tagged;"
    done
    for n in $(nodes_of other); do
        udevadm test --action=add "/class/hidraw/${n#/dev/}" >/tmp/udev.out 2>&1
        grep -qE ':uaccess:' /tmp/udev.out && WHY="$WHY $n of another vendor tagged;"
    done
    [ -n "$WHY" ] && WHY="$WHY $(grep -iE 'tag|rules' /tmp/udev.out | head -5 | tr '\n' '|')"
    return 0
}

# --- the machine ---------------------------------------------------------

for module in $(grep -vx uinput.ko /kdx/modules/ORDER); do
    insmod "/kdx/modules/$module" || say "FAIL setup: insmod $module"
done
scenario no_uinput_module
insmod /kdx/modules/uinput.ko || say "FAIL setup: insmod uinput"
wait_for 30 test -c /dev/uinput

scenario devices_shapes
scenario devices_pointer_closed
scenario devices_leave_pointer
scenario udev_rule
scenario apply_reports
scenario apply_refused
scenario run_buttons
scenario replug
scenario replug_refused
scenario resume
scenario signal_TERM
scenario signal_INT
scenario signal_HUP
scenario signal_QUIT
scenario signal_TERM_HUP
scenario user_uinput_denied
scenario user_hidraw_denied
scenario pointer_untouched
scenario two_mice
scenario two_agents
