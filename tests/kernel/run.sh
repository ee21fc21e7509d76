#!/bin/bash
# The kernel tier: kdxctl through a real Linux kernel. Boots the Debian
# kernel installed on this machine (linux-image-amd64) under QEMU's software
# emulation (no KVM) with a small initramfs: busybox, the kernel's hid, uhid,
# hid-generic, evdev and uinput modules, the native kdxctl with its
# libraries, the virtual KORVIX3 (tools/korvix3-uhid), an evdev reader and
# udevadm. tests/kernel/scenarios.sh runs inside and prints one line per
# scenario; this script counts them and ends with "kernel: N passed, M failed".
#
#   tests/kernel/run.sh [SCENARIO...]   only these (names as scenarios.sh prints them)
#
# Needs build/native (scripts/build.sh native). KDX_KERNEL_TIMEOUT (seconds,
# default 300) bounds the machine's run.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
NATIVE=$BUILD/native
WORK=$BUILD/kernel
START=$SECONDS

fail_setup() {
    echo "kernel: $*"
    echo "kernel: 0 passed, 1 failed"
    exit 1
}

KVER=$(ls /lib/modules 2>/dev/null | sort -V | tail -1)
KERNEL=/boot/vmlinuz-$KVER
[ -n "$KVER" ] && [ -r "$KERNEL" ] || fail_setup "no kernel in /boot (setup.sh installs linux-image-amd64)"
command -v qemu-system-x86_64 >/dev/null || fail_setup "no qemu-system-x86_64 (setup.sh installs qemu-system-x86)"
[ -x /bin/busybox ] || fail_setup "no /bin/busybox (setup.sh installs busybox-static)"
for program in kdxctl korvix3-uhid evdev-print; do
    [ -x "$NATIVE/$program" ] || fail_setup "no $NATIVE/$program (scripts/build.sh native)"
done

# The root of the initramfs.
TREE=$WORK/root
rm -rf "$TREE"
mkdir -p "$TREE"/{bin,dev,proc,sys,tmp,run,etc/udev/rules.d,lib/modules,home/kdx,kdx}
cp /bin/busybox "$TREE/bin/"
for applet in $(/bin/busybox --list); do
    [ -e "$TREE/bin/$applet" ] || ln -s busybox "$TREE/bin/$applet"
done
ln -s bin "$TREE/sbin"

# A program and every library it loads, at the same paths.
copy_with_libraries() {  # program, destination in the tree
    install -D -m 755 "$1" "$TREE$2"
    ldd "$1" | grep -oE '/[^ ]+' | while read -r library; do
        [ -e "$TREE$library" ] || install -D -m 755 "$library" "$TREE$library"
    done
}
copy_with_libraries "$NATIVE/kdxctl" /bin/kdxctl
copy_with_libraries "$NATIVE/korvix3-uhid" /bin/korvix3-uhid
copy_with_libraries "$NATIVE/evdev-print" /bin/evdev-print
copy_with_libraries /bin/udevadm /bin/udevadm

for module in hid uhid hid-generic evdev uinput; do
    file=$(find "/lib/modules/$KVER/kernel" -name "$module.ko*" | head -1)
    [ -n "$file" ] || fail_setup "no module $module in /lib/modules/$KVER"
    case $file in
        *.ko) cp "$file" "$TREE/lib/modules/$module.ko" ;;
        *.ko.xz) xz -dc "$file" >"$TREE/lib/modules/$module.ko" ;;
        *.ko.zst) zstd -qdc "$file" >"$TREE/lib/modules/$module.ko" ;;
        *) fail_setup "cannot unpack $file" ;;
    esac
done

printf 'root:x:0:0:root:/root:/bin/sh\nkdx:x:1000:1000:kdx:/home/kdx:/bin/sh\n' >"$TREE/etc/passwd"
printf 'root:x:0:\nkdx:x:1000:\n' >"$TREE/etc/group"
chown 1000:1000 "$TREE/home/kdx"
cp "$ROOT/tests/kernel/init" "$TREE/init"
cp "$ROOT/tests/kernel/scenarios.sh" "$TREE/kdx/"
cp "$ROOT/tests/kernel/agent.ini" "$ROOT/tests/kernel/"*.macro "$TREE/kdx/"
cp "$ROOT/packaging/linux/70-korvix3.rules" "$ROOT/packaging/linux/70-kdx-uinput.rules" "$TREE/kdx/"
chmod 755 "$TREE/init" "$TREE/kdx/scenarios.sh"
echo "$*" >"$TREE/kdx/only"

INITRD=$WORK/initrd.gz
(cd "$TREE" && find . | cpio -o -H newc --quiet) | gzip -1 >"$INITRD" || fail_setup "cannot pack the initramfs"
echo "(kernel: initramfs $(($(stat -c %s "$INITRD") / 1024)) KiB, $((SECONDS - START)) s)"

LOG=$WORK/console.log
# SMAP off: under emulation it costs nothing and Wine's stage needs it.
timeout "${KDX_KERNEL_TIMEOUT:-300}" qemu-system-x86_64 -accel tcg -cpu max,-smap -smp 1 -m 1024 \
    -nographic -no-reboot -nodefaults -serial stdio -kernel "$KERNEL" -initrd "$INITRD" \
    -append "console=ttyS0 quiet loglevel=3 panic=-1" </dev/null >"$LOG" 2>&1
rc=$?
# The firmware's escape sequences may stand before a line.
tr -d '\r' <"$LOG" | sed -E 's/^.*(kernel-scenario)/\1/' >"$LOG.txt"
grep -E '^kernel-scenario: ' "$LOG.txt" | sed 's/^kernel-scenario: //'
PASSED=$(grep -cE '^kernel-scenario: ok ' "$LOG.txt")
FAILED=$(grep -cE '^kernel-scenario: FAIL ' "$LOG.txt")
if ! grep -q 'kernel-scenarios-done' "$LOG.txt"; then
    echo "kernel: the machine did not finish (exit $rc); its console:"
    tail -40 "$LOG.txt"
    FAILED=$((FAILED + 1))
elif [ "$FAILED" -gt 0 ]; then
    echo "kernel: console of the machine in $LOG.txt"
fi
echo "(kernel: $((SECONDS - START)) s)"
echo "kernel: $PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
