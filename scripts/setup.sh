#!/bin/bash
# Installs what building, running and testing need on Debian 12, as root.
# Packages already present are skipped, so a second run costs nothing.
set -euo pipefail
PACKAGES=(
    cmake ninja-build g++ make pkg-config git ca-certificates
    googletest libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64
    wine wine64 xvfb xauth x11-utils xdotool imagemagick fonts-wqy-zenhei fonts-dejavu-core
    nsis zip unzip p7zip-full
    clang-14 libclang-rt-14-dev
    qemu-system-x86 linux-image-amd64 busybox-static cpio udev kmod mmdebstrap e2fsprogs
)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
