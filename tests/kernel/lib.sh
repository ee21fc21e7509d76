# What both stages of the kernel tier share: the installed kernel, an
# initramfs tree of busybox, modules and programs, and a machine booted with
# it under QEMU's software emulation. Sourced by run.sh.

KVER=$(ls /lib/modules 2>/dev/null | sort -V | tail -1)
KERNEL=/boot/vmlinuz-$KVER

# An empty initramfs tree with busybox: TREE is its root.
new_tree() {  # folder
    TREE=$1
    rm -rf "$TREE"
    mkdir -p "$TREE"/{bin,dev,proc,sys,tmp,run,etc,newroot,kdx/modules}
    cp /bin/busybox "$TREE/bin/"
    local applet
    for applet in $(/bin/busybox --list); do
        [ -e "$TREE/bin/$applet" ] || ln -s busybox "$TREE/bin/$applet"
    done
    ln -s bin "$TREE/sbin"
}

# A program and every library it loads, at the same paths.
copy_with_libraries() {  # program, destination in the tree
    install -D -m 755 "$1" "$TREE$2"
    ldd "$1" | grep -oE '/[^ ]+' | while read -r library; do
        [ -e "$TREE$library" ] || install -D -m 755 "$library" "$TREE$library"
    done
}

# The modules and those they need, in loading order, into /kdx/modules; the
# order goes to /kdx/modules/ORDER (one file name a line).
add_modules() {  # module...
    local module line file name
    for module in "$@"; do
        modprobe -S "$KVER" --show-depends "$module" | while read -r line; do
            case $line in insmod\ *) ;; *) continue ;; esac  # built in
            file=${line#insmod }
            file=${file%% *}
            name=$(basename "$file")
            name=${name%%.ko*}.ko
            grep -qx "$name" "$TREE/kdx/modules/ORDER" 2>/dev/null && continue
            case $file in
                *.ko) cp "$file" "$TREE/kdx/modules/$name" ;;
                *.ko.xz) xz -dc "$file" >"$TREE/kdx/modules/$name" ;;
                *.ko.zst) zstd -qdc "$file" >"$TREE/kdx/modules/$name" ;;
            esac
            echo "$name" >>"$TREE/kdx/modules/ORDER"
        done
    done
    [ -s "$TREE/kdx/modules/ORDER" ]
}

pack_tree() {  # output
    (cd "$TREE" && find . | cpio -o -H newc --quiet) | gzip -1 >"$1"
}

# Boots the kernel with this initramfs; the console goes to LOG. SMAP off:
# with it, Wine's return from a system call faults under emulation.
boot() {  # initrd, log, seconds, memory MiB, more qemu arguments...
    local initrd=$1 log=$2 seconds=$3 memory=$4
    shift 4
    timeout "$seconds" qemu-system-x86_64 -cpu max,-smap -m "$memory" \
        -nographic -no-reboot -nodefaults -serial stdio -kernel "$KERNEL" -initrd "$initrd" \
        -append "console=ttyS0 quiet loglevel=3 panic=-1" "$@" </dev/null >"$log" 2>&1
}

# The scenario lines of a console log, without the firmware's escape
# sequences that may stand before them, into LOG.txt.
scenario_lines() {  # log
    tr -d '\r' <"$1" | sed -E 's/^.*(kernel-scenario)/\1/' >"$1.txt"
}
