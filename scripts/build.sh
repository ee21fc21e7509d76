#!/bin/bash
# Builds everything: the native core, tests, kdxctl and the generated data;
# the Windows program for x86_64 (runs under Wine) and i686 (the release
# target); then lays out the program folders out/KDX_Lumo and out/KDX_Lumo-i686.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
JOBS=${KDX_JOBS:-$(nproc)}
cd "$ROOT"

configure() {  # dir, extra args...
    local dir=$1
    shift
    [ -f "$dir/build.ninja" ] || cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

configure "$BUILD/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD/native" -j "$JOBS"
DATA="$BUILD/native/program-data"
[ -f "$DATA/KDX_Lumo.ico" ] || { echo "build: generated data missing in $DATA" >&2; exit 1; }

for arch in x86_64 i686; do
    dir="$BUILD/win-$arch"
    configure "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-$arch.cmake" -DKDX_DATA_DIR="$DATA"
    if [ $arch = x86_64 ]; then
        cmake --build "$dir" -j "$JOBS"
    else
        # The release target: the programs must compile and link; its test
        # binaries cannot run here.
        cmake --build "$dir" -j "$JOBS" --target KDX_Lumo kdxctl
    fi
done

OUT="$ROOT/out/KDX_Lumo"
rm -rf "$OUT"
mkdir -p "$OUT"
cp "$BUILD/win-x86_64/KDX_Lumo.exe" "$BUILD/win-x86_64/kdxctl.exe" "$OUT/"
cp -r "$DATA/skins" "$DATA/config.ini" "$DATA/Macro.dat" "$OUT/"
# The release program folder (what the installer and the portable zip hold).
OUT32="$ROOT/out/KDX_Lumo-i686"
rm -rf "$OUT32"
mkdir -p "$OUT32"
cp "$BUILD/win-i686/KDX_Lumo.exe" "$BUILD/win-i686/kdxctl.exe" "$OUT32/"
cp -r "$DATA/skins" "$DATA/config.ini" "$DATA/Macro.dat" "$OUT32/"
echo "build: program folder $OUT"
