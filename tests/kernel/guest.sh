# What the scenarios of both machines share (sourced inside them): result
# lines, bounded waits, and the virtual mice's commands and logs. A mouse ID
# takes its commands from /tmp/ID.ctl and logs to /tmp/ID.log.

say() { echo "kernel-scenario: $*"; }

# Runs the command every 0.1 s until it succeeds; false after TENTHS tries.
wait_for() {  # tenths, command...
    _n=$1
    shift
    while ! "$@" 2>/dev/null; do
        _n=$((_n - 1))
        [ "$_n" -le 0 ] && return 1
        sleep 0.1
    done
    return 0
}
has() { grep -q -- "$2" "$1"; }  # file, pattern
lines_at_least() { [ "$(grep -c -- "$2" "$1")" -ge "$3" ]; }  # file, pattern, count

mctl() {  # id, command...
    _id=$1
    shift
    echo "$*" >"/tmp/$_id.ctl"
}
# A mark in the mouse's log, once the mouse has written it.
mark() {  # id, word
    mctl "$1" mark "$2"
    wait_for 50 has "/tmp/$1.log" "^# mark $2\$"
}
reports_of() { grep -E '^[0-9A-F]{2} [0-9A-F]{2} ' "/tmp/$1.log"; }
# The feature reports the mouse got since the mark.
since() {  # id, mark
    sed -n "/^# mark $2\$/,\$p" "/tmp/$1.log" | grep -E '^[0-9A-F]{2} [0-9A-F]{2} '
}
reports_since_at_least() { [ "$(since "$1" "$2" | wc -l)" -ge "$3" ]; }
