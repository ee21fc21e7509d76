# The kernel tier's second stage (KDX_KERNEL_WINE=1): KDX_Lumo.exe and
# kdxctl.exe, the release build (i686) and the x86_64 one, under Wine inside
# the machine, with no simulated mouse: they reach the virtual KORVIX3 through
# Wine's own HID bus on hidraw, and so the real Win32 HID backend. Sourced by
# run.sh.
#
# The machine's root is a Debian filesystem made from Debian's packages
# (mmdebstrap) with a Wine prefix prepared outside the machine (the first
# wineboot is slow under emulation), as one ext4 image, kept in
# KDX_KERNEL_CACHE (default build/kernel/cache) between runs; the machine
# writes to a snapshot of it. The programs and the scenarios come in the
# initramfs, which mounts the image and hands over to it.

WINE_SUITE=bookworm
WINE_PACKAGES=wine,wine64,wine32:i386,xvfb,xdotool,udev,kmod,procps
WINE_MIRRORS=("deb http://deb.debian.org/debian $WINE_SUITE main"
    "deb http://deb.debian.org/debian $WINE_SUITE-updates main"
    "deb http://deb.debian.org/debian-security $WINE_SUITE-security main")

# Registry lines (a key, then its values) into a prefix.
wine_import_reg() {  # prefix, lines...
    local prefix=$1 reg
    shift
    reg=$(mktemp --suffix=.reg)
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '%s\r\n' "$@"
    } | iconv -f UTF-8 -t UTF-16 >"$reg"
    WINEPREFIX=$prefix WINEDEBUG=-all wine regedit /S "$reg" >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w
    rm -f "$reg"
}

# The root filesystem image, made when the cache has none for these
# packages and this Wine.
wine_image() {  # cache folder; prints nothing, leaves $WINE_IMAGE
    local cache=$1 root=$1/wine-root prefix=$1/wine-prefix stamp size
    WINE_IMAGE=$cache/wine-root.ext4
    stamp="$WINE_SUITE $WINE_PACKAGES $(wine --version 2>/dev/null) 1"
    [ -f "$WINE_IMAGE" ] && [ "$(cat "$WINE_IMAGE.stamp" 2>/dev/null)" = "$stamp" ] && return 0
    rm -rf "$root" "$prefix" "$WINE_IMAGE" "$WINE_IMAGE.stamp"
    mkdir -p "$cache"
    mmdebstrap --quiet --variant=apt --architectures=amd64,i386 --include="$WINE_PACKAGES" \
        "$WINE_SUITE" "$root" "${WINE_MIRRORS[@]}" || return 1
    # The prefix, made with this machine's Wine (the same Debian package):
    # winebus with its hidraw bus only, and without the input devices
    # (otherwise it takes the pointer's event node too, and a removal there
    # ends its udev thread). No crash dialog, no Mono or Gecko.
    WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w
    wine_import_reg "$prefix" '[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\winebus]' \
        '"Enable SDL"=dword:00000000' '"DisableInput"=dword:00000001' \
        '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]' '"Debugger"=""' '"Auto"="1"'
    [ -f "$prefix/system.reg" ] || return 1
    rm -rf "$root/root/.wine"
    cp -a "$prefix" "$root/root/.wine"
    size=$(($(du -sm "$root" | cut -f1) * 5 / 4 + 512))
    mke2fs -q -t ext4 -L kdx-wine -d "$root" "$WINE_IMAGE" "${size}M" || return 1
    rm -rf "$root" "$prefix"
    echo "$stamp" >"$WINE_IMAGE.stamp"
}

wine_stage() {  # [x86_64|i686]: only that build
    local start=$SECONDS arch
    local cache=${KDX_KERNEL_CACHE:-$WORK/cache}
    echo "=== kernel: Windows programs under Wine"
    for arch in x86_64 i686; do
        [ -x "$BUILD/win-$arch/kdxctl.exe" ] || { echo "kernel: no $BUILD/win-$arch (scripts/build.sh $arch)"; FAILED=$((FAILED + 1)); return; }
    done
    command -v mmdebstrap >/dev/null || { echo "kernel: no mmdebstrap (setup.sh installs it)"; FAILED=$((FAILED + 1)); return; }
    if ! wine_image "$cache" >"$WORK/wine-image.log" 2>&1; then
        tail -20 "$WORK/wine-image.log"
        echo "kernel: cannot make the machine's root filesystem"
        FAILED=$((FAILED + 1))
        return
    fi
    echo "(kernel wine: root filesystem $(($(stat -c %s "$WINE_IMAGE") / 1048576)) MiB, $((SECONDS - start)) s)"

    new_tree "$WORK/wine-tree"
    add_modules virtio_pci virtio_blk ext4 hid uhid hid-generic evdev
    cp "$ROOT/tests/kernel/wine-init" "$TREE/init"
    cp "$ROOT/tests/kernel/wine-scenarios.sh" "$ROOT/tests/kernel/guest.sh" "$ROOT/tests/kernel/agent.ini" \
        /bin/busybox "$TREE/kdx/"
    install -m 755 "$NATIVE/korvix3-uhid" "$TREE/kdx/"
    "$NATIVE/kdxctl" reports --config "$ROOT/tests/kernel/agent.ini" 1 >"$TREE/kdx/push1"
    for arch in x86_64 i686; do
        mkdir -p "$TREE/kdx/$arch"
        cp "$BUILD/win-$arch/KDX_Lumo.exe" "$BUILD/win-$arch/kdxctl.exe" "$TREE/kdx/$arch/"
        cp -r "$NATIVE/program-data/skins" "$NATIVE/program-data/Macro.dat" "$TREE/kdx/$arch/"
    done
    cp "$BUILD/win-x86_64/acc_client.exe" "$BUILD/win-x86_64/key_logger.exe" "$BUILD/win-x86_64/window_probe.exe" \
        "$TREE/kdx/"
    chmod 755 "$TREE/init" "$TREE/kdx/wine-scenarios.sh"
    echo "$*" >"$TREE/kdx/only"
    pack_tree "$WORK/wine-initrd.gz"

    local boot_start=$SECONDS
    boot "$WORK/wine-initrd.gz" "$WORK/wine-console.log" "${KDX_KERNEL_WINE_TIMEOUT:-1800}" 3072 \
        -accel tcg,thread=multi -smp 2 -drive "file=$WINE_IMAGE,if=virtio,format=raw,snapshot=on"
    count_console "$WORK/wine-console.log" $?
    echo "(kernel wine: machine $((SECONDS - boot_start)) s, stage $((SECONDS - start)) s)"
}
