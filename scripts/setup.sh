#!/bin/bash
# Installs what building, running and testing need on Debian 12, as root.
# Packages already present are skipped, so a second run costs nothing.
set -euo pipefail
PACKAGES=(
    cmake ninja-build g++ make pkg-config git ca-certificates procps iproute2
    googletest libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64
    wine wine64 wine32:i386
    # The X extensions 32-bit Wine's display driver loads (the 64-bit side
    # has them through the X tools below).
    libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386 libxcomposite1:i386 libxinerama1:i386
    libxfixes3:i386 libxxf86vm1:i386
    xvfb xauth x11-utils xdotool imagemagick fonts-wqy-zenhei fonts-dejavu-core
    fonts-ipafont-gothic fonts-dejavu-extra locales
    nsis zip unzip p7zip-full
    clang-14 libclang-rt-14-dev
    dpkg-dev lintian mmdebstrap debian-archive-keyring
    qemu-system-x86 linux-image-amd64 busybox-static cpio udev kmod e2fsprogs
)
# The release build is 32-bit: 32-bit Wine (wine32, from the i386 side of
# the archive) runs it and its tests.
added_arch=0
if [ "$(dpkg --print-architecture)" = amd64 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "setup: adding the i386 architecture (for wine32)"
    dpkg --add-architecture i386
    added_arch=1
fi
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ $added_arch = 1 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine speaks a language only where its Unix locale exists: the languages'
# tests start the program under these.
LOCALES=(de_DE fr_FR es_ES pt_BR ja_JP ko_KR zh_CN zh_TW)
for l in "${LOCALES[@]}"; do
    locale -a 2>/dev/null | grep -qix "$l.utf8" || localedef -i "$l" -f UTF-8 "$l.UTF-8"
done
