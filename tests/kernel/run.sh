#!/bin/bash
# The kernel tier: kdxctl through a real Linux kernel. Boots the Debian
# kernel installed on this machine (linux-image-amd64) under QEMU's software
# emulation (no KVM) with a small initramfs: busybox, the kernel's hid, uhid,
# hid-generic, evdev and uinput modules, the native kdxctl with its
# libraries, the virtual KORVIX3 (tools/korvix3-uhid), an evdev reader and
# udevadm. tests/kernel/scenarios.sh runs inside and prints one line per
# scenario; this script counts them and ends with "kernel: N passed, M failed".
#
#   tests/kernel/run.sh [SCENARIO...]   only these (names as scenarios.sh prints them;
#                                       x86_64 or i686: only that build in the Wine stage)
#
# With KDX_KERNEL_WINE=1 a second machine follows: the Windows programs under
# Wine against the same virtual mouse (tests/kernel/wine.sh); =only runs that
# one alone.
# Needs build/native (scripts/build.sh native; for Wine also x86_64 and i686).
# KDX_KERNEL_KDXCTL names another kdxctl to try (an older build, to see a
# scenario fail on it).
# KDX_KERNEL_TIMEOUT (seconds, default 300) bounds the first machine's run.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
NATIVE=$BUILD/native
WORK=$BUILD/kernel
START=$SECONDS
source "$ROOT/tests/kernel/lib.sh"
mkdir -p "$WORK"

PASSED=0
FAILED=0
# Counts the scenario lines of a machine's console; a machine that did not
# finish counts as one failure more.
count_console() {  # log, exit code of the machine
    scenario_lines "$1"
    grep -E '^kernel-scenario: ' "$1.txt" | sed 's/^kernel-scenario: //'
    PASSED=$((PASSED + $(grep -cE '^kernel-scenario: ok ' "$1.txt")))
    local failed
    failed=$(grep -cE '^kernel-scenario: FAIL ' "$1.txt")
    if ! grep -q 'kernel-scenarios-done' "$1.txt"; then
        echo "kernel: the machine did not finish (exit $2); its console:"
        tail -40 "$1.txt"
        failed=$((failed + 1))
    elif [ "$failed" -gt 0 ]; then
        echo "kernel: console of the machine in $1.txt"
    fi
    FAILED=$((FAILED + failed))
}
finish() {
    echo "(kernel: $((SECONDS - START)) s)"
    echo "kernel: $PASSED passed, $FAILED failed"
    [ "$FAILED" -eq 0 ]
    exit
}
fail_setup() {
    echo "kernel: $*"
    FAILED=$((FAILED + 1))
    finish
}

[ -n "$KVER" ] && [ -r "$KERNEL" ] || fail_setup "no kernel in /boot (setup.sh installs linux-image-amd64)"
command -v qemu-system-x86_64 >/dev/null || fail_setup "no qemu-system-x86_64 (setup.sh installs qemu-system-x86)"
[ -x /bin/busybox ] || fail_setup "no /bin/busybox (setup.sh installs busybox-static)"
KDXCTL=${KDX_KERNEL_KDXCTL:-$NATIVE/kdxctl}
for program in "$KDXCTL" "$NATIVE/korvix3-uhid" "$NATIVE/evdev-print"; do
    [ -x "$program" ] || fail_setup "no $program (scripts/build.sh native)"
done

new_tree "$WORK/root"
mkdir -p "$TREE/etc/udev/rules.d" "$TREE/home/kdx"
copy_with_libraries "$KDXCTL" /bin/kdxctl
copy_with_libraries "$NATIVE/korvix3-uhid" /bin/korvix3-uhid
copy_with_libraries "$NATIVE/evdev-print" /bin/evdev-print
copy_with_libraries /bin/udevadm /bin/udevadm
add_modules hid uhid hid-generic evdev uinput || fail_setup "modules missing in /lib/modules/$KVER"
printf 'root:x:0:0:root:/root:/bin/sh\nkdx:x:1000:1000:kdx:/home/kdx:/bin/sh\n' >"$TREE/etc/passwd"
printf 'root:x:0:\nkdx:x:1000:\n' >"$TREE/etc/group"
chown 1000:1000 "$TREE/home/kdx"
cp "$ROOT/tests/kernel/init" "$TREE/init"
cp "$ROOT/tests/kernel/scenarios.sh" "$ROOT/tests/kernel/guest.sh" "$ROOT/tests/kernel/agent.ini" "$ROOT/tests/kernel/"*.macro "$TREE/kdx/"
cp "$ROOT/packaging/linux/70-korvix3.rules" "$ROOT/packaging/linux/70-kdx-uinput.rules" "$TREE/kdx/"
chmod 755 "$TREE/init" "$TREE/kdx/scenarios.sh"
echo "$*" >"$TREE/kdx/only"
pack_tree "$WORK/initrd.gz" || fail_setup "cannot pack the initramfs"
echo "(kernel: initramfs $(($(stat -c %s "$WORK/initrd.gz") / 1024)) KiB, $((SECONDS - START)) s)"

if [ "${KDX_KERNEL_WINE:-0}" != only ]; then
    boot "$WORK/initrd.gz" "$WORK/console.log" "${KDX_KERNEL_TIMEOUT:-300}" 1024 -accel tcg -smp 1
    count_console "$WORK/console.log" $?
fi

if [ "${KDX_KERNEL_WINE:-0}" != 0 ]; then
    source "$ROOT/tests/kernel/wine.sh"
    wine_stage "$@"
fi
finish
