#!/bin/bash
# The Debian package of scripts/package.sh (out/dist/kdxctl_*.deb), checked
# as Debian checks packages: lintian finds no error and no warning; in a
# clean Debian 12 root (mmdebstrap, Debian's packages) apt installs it, its
# files are where they belong, kdxctl runs, its manual page shows, bash
# completes it, the maintainer scripts tell udev, the autostart entry steps
# aside for an enabled user unit, and a purge leaves no file behind.
#
#   deb.sh prepare   only makes the clean root (a tarball, kept in the build
#                    folder and reused while Debian's packages are the same
#                    list); scripts/test.sh starts it early, beside the build
#   deb.sh           the checks (makes the root first if needed)
#
# Needs root (chroot) and Debian's mirror for the first root. Ends with
# "deb: N passed, M failed".
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
SUITE=bookworm
# What the root holds besides Debian's required packages and apt: man-db for
# `man kdxctl`.
INCLUDE=man-db
ROOT_TAR="$BUILD/deb-root/$SUITE-$(echo "$INCLUDE" | md5sum | cut -c1-8).tar"

make_root() {
    [ -s "$ROOT_TAR" ] && return 0
    mkdir -p "$(dirname "$ROOT_TAR")"
    local start=$SECONDS
    # The name's ending tells mmdebstrap to write a tarball.
    local part="${ROOT_TAR%.tar}.part.tar"
    mmdebstrap --quiet --variant=apt --include="$INCLUDE" "$SUITE" "$part" >"$ROOT_TAR.log" 2>&1 ||
        { cat "$ROOT_TAR.log"; rm -f "$part"; return 1; }
    mv "$part" "$ROOT_TAR"
    echo "(clean Debian root: $((SECONDS - start)) s)"
}

if [ "${1:-}" = prepare ]; then
    make_root
    exit
fi

PASSED=0
FAILED=0
check() {  # description, command...
    local what=$1
    shift
    if "$@"; then
        PASSED=$((PASSED + 1))
        echo "ok   $what"
    else
        FAILED=$((FAILED + 1))
        echo "FAIL $what"
    fi
}
finish() {
    echo "deb: $PASSED passed, $FAILED failed"
    exit 0
}

VERSION=$(sed -n -E 's/^project\(KDX_Lumo VERSION ([0-9.]+) .*/\1/p' "$ROOT/CMakeLists.txt")
DEB="$ROOT/out/dist/kdxctl_${VERSION}_$(dpkg --print-architecture).deb"
check "the package carries the version $VERSION" [ -f "$DEB" ]
[ -f "$DEB" ] || finish

LINTIAN=$(lintian --fail-on none "$DEB" 2>/dev/null)
check "lintian: no error, no warning" [ -z "$(grep -E '^[EW]: ' <<<"$LINTIAN")" ]
[ -n "$LINTIAN" ] && echo "$LINTIAN"

if [ "$(id -u)" != 0 ]; then
    echo "the clean root needs root (chroot): skipped"
    finish
fi
if ! make_root; then
    check "a clean Debian root ($SUITE, mmdebstrap)" false
    finish
fi

W=$(mktemp -d "$BUILD/deb-check.XXXXXX")
R="$W/root"
trap "${KDX_DEB_KEEP:+:} rm -rf \"\$W\"" EXIT
mkdir "$R"
if ! tar -C "$R" -xf "$ROOT_TAR" || [ ! -x "$R/usr/bin/apt-get" ]; then
    check "the clean root unpacks" false
    finish
fi
cp "$DEB" "$R/tmp/kdxctl.deb"
in_root() { chroot "$R" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"; }

# udev as the maintainer scripts see it on a running system: /run/udev and a
# udevadm that writes down what it is asked (where apt's PATH for dpkg finds
# it; the root has no udev of its own).
udev_stand_in() {
    [ ! -e "$R/usr/sbin/udevadm" ] || return 1
    mkdir -p "$R/run/udev"
    printf '#!/bin/sh\necho "$*" >>/tmp/udevadm.log\n' >"$R/usr/sbin/udevadm"
    chmod 755 "$R/usr/sbin/udevadm"
}

# Every file and folder, with its type, but the package manager's own records
# and logs and the caches it rebuilds (man-db's index).
tree() {
    (cd "$R" && find . -xdev \( -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/log -o -path ./var/cache \
        -o -path ./tmp -o -path ./proc -o -path ./sys -o -path ./dev \) -prune -o -printf '%y %m %p\n' | sort)
}
BEFORE=$(tree)
check "the clean root has no udev of its own" udev_stand_in

in_root apt-get install -y -q --no-install-recommends /tmp/kdxctl.deb >"$W/install.log" 2>&1
check "apt installs the package" [ $? -eq 0 ]
in_root dpkg-query -W -f='${Status}' kdxctl 2>/dev/null | grep -q 'install ok installed'
check "dpkg counts it installed" [ $? -eq 0 ]

files_are() {
    local f
    for f in /usr/bin/kdxctl /usr/lib/udev/rules.d/70-korvix3.rules /usr/lib/udev/rules.d/70-kdx-uinput.rules \
        /usr/lib/systemd/user/kdxctl-run.service /etc/xdg/autostart/kdxctl-run.desktop \
        /usr/share/man/man1/kdxctl.1.gz /usr/share/bash-completion/completions/kdxctl \
        /usr/share/doc/kdxctl/copyright /usr/share/doc/kdxctl/changelog.gz; do
        [ -f "$R$f" ] || { echo "missing $f"; return 1; }
    done
}
check "every file where Debian keeps it" files_are
check "the udev rules as packaging/linux has them" \
    bash -c "cmp -s '$R/usr/lib/udev/rules.d/70-korvix3.rules' '$ROOT/packaging/linux/70-korvix3.rules' && cmp -s '$R/usr/lib/udev/rules.d/70-kdx-uinput.rules' '$ROOT/packaging/linux/70-kdx-uinput.rules'"
check "the user unit starts /usr/bin/kdxctl and is not enabled" \
    bash -c "grep -q '^ExecStart=/usr/bin/kdxctl run ' '$R/usr/lib/systemd/user/kdxctl-run.service' && [ -z \"\$(find '$R/etc' -name 'kdxctl-run.service*' -path '*wants*')\" ]"
check "kdxctl version" [ "$(in_root kdxctl version 2>&1)" = "kdxctl $VERSION (KDX_Lumo for KORVIX3)" ]

MAN=$(in_root man kdxctl 2>&1)
man_has_every_verb() {
    local verb
    for verb in $(in_root kdxctl help | sed -n -E 's/^  kdxctl ([a-z]+).*/\1/p' | sort -u); do
        grep -q "kdxctl $verb" <<<"$MAN" || { echo "man kdxctl does not name $verb"; return 1; }
    done
    grep -q '^EXIT STATUS' <<<"$MAN" && grep -q '^EXAMPLES' <<<"$MAN" && grep -q '^FILES' <<<"$MAN"
}
check "man kdxctl shows every verb, files, exit status and examples" man_has_every_verb
check "man finds the page and groff has nothing to say about it" \
    bash -c "[ \"\$(chroot '$R' man -w kdxctl)\" = /usr/share/man/man1/kdxctl.1.gz ] && [ -z \"\$(chroot '$R' env LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l /usr/share/man/man1/kdxctl.1.gz 2>&1 >/dev/null)\" ]"
check "bash completes kdxctl after sourcing its completion" \
    [ "$(in_root bash -c 'source /usr/share/bash-completion/completions/kdxctl && complete -p kdxctl')" = "complete -F _kdxctl kdxctl" ]
check "and offers the profile numbers" \
    [ "$(in_root bash -c 'source /usr/share/bash-completion/completions/kdxctl && COMP_WORDS=(kdxctl apply "") COMP_CWORD=2 && _kdxctl && echo "${COMPREPLY[*]}"')" = "1 2 3 4 5" ]
udev_told() {  # count: how many times each reload and trigger has been asked for
    [ "$(grep -c -x 'control --reload-rules' "$R/tmp/udevadm.log")" -eq "$1" ] &&
        [ "$(grep -c -x 'trigger --action=change --subsystem-match=hidraw' "$R/tmp/udevadm.log")" -eq "$1" ] &&
        [ "$(grep -c -x 'trigger --action=change --subsystem-match=misc --sysname-match=uinput' "$R/tmp/udevadm.log")" -eq "$1" ]
}
check "installing reloads udev's rules and re-triggers hidraw and uinput" udev_told 1

# The autostart entry's command as a desktop starts it (the Exec value's
# escapes undone), with a systemctl that says whether the unit is enabled.
EXEC=$(sed -n 's/^Exec=//p' "$R/etc/xdg/autostart/kdxctl-run.desktop" | sed 's/\\\\/\\/g')
autostart() {  # exit code of `systemctl --user is-enabled`; prints what the entry's command did
    mkdir -p "$R/tmp/fake" "$R/tmp/home"
    printf '#!/bin/sh\nexit %s\n' "$1" >"$R/tmp/fake/systemctl"
    chmod 755 "$R/tmp/fake/systemctl"
    chroot "$R" env -i PATH=/tmp/fake:/usr/bin:/bin HOME=/tmp/home sh -c "eval \"set -- \$1\"; timeout 10 \"\$@\"; echo \"exit \$?\"" sh "$EXEC" 2>&1
}
ENABLED=$(autostart 0)
DISABLED=$(autostart 1)
check "the autostart entry does nothing where the user unit is enabled" [ "$ENABLED" = "exit 0" ]
# There kdxctl run itself answers (here: no /dev/uinput, exit 1).
started() { grep -q '^kdxctl run: ' <<<"$DISABLED" && ! grep -qx 'exit 0' <<<"$DISABLED"; }
check "and starts kdxctl run where it is not" started
[ "$ENABLED" = "exit 0" ] || echo "enabled: $ENABLED"
started || echo "not enabled: $DISABLED"
rm -rf "$R/tmp/fake" "$R/tmp/home"

in_root apt-get purge -y -q kdxctl >"$W/purge.log" 2>&1
check "apt purges the package" [ $? -eq 0 ]
check "removing it tells udev again" udev_told 2
rm -f "$R/tmp/udevadm.log" "$R/usr/sbin/udevadm"
rmdir "$R/run/udev"
AFTER=$(tree)
check "the purge leaves no file behind" [ "$AFTER" = "$BEFORE" ]
[ "$AFTER" = "$BEFORE" ] || diff <(echo "$BEFORE") <(echo "$AFTER")
check "and no mention of kdxctl outside the package manager's records" \
    bash -c "[ -z \"\$(cd '$R' && grep -rls kdxctl --exclude-dir=dpkg --exclude-dir=apt --exclude-dir=log --exclude-dir=cache --exclude-dir=proc --exclude-dir=sys --exclude-dir=dev --exclude-dir=tmp . 2>/dev/null)\" ]"
finish
