#!/bin/bash
# Builds everything: the native core, tests, kdxctl and the generated data;
# the Windows programs, their tests and helpers for i686 (the release target,
# under 32-bit Wine) and x86_64 (under 64-bit Wine); then lays out the program
# folders out/KDX_Lumo-i686 and out/KDX_Lumo.
#
#   build.sh                 all of it
#   build.sh PART...         only these parts, in this order: native, i686
#                            (with out/KDX_Lumo-i686), x86_64 (with
#                            out/KDX_Lumo); the Windows parts need the native
#                            one's data
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
JOBS=${KDX_JOBS:-$(nproc)}
DATA="$BUILD/native/program-data"
cd "$ROOT"

configure() {  # dir, extra args...
    local dir=$1
    shift
    [ -f "$dir/build.ninja" ] || cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

# The program folder of one architecture: the executables and the data.
lay_out() {  # architecture, folder
    local out=$2
    rm -rf "$out"
    mkdir -p "$out"
    cp "$BUILD/win-$1/KDX_Lumo.exe" "$BUILD/win-$1/kdxctl.exe" "$out/"
    cp -r "$DATA/skins" "$DATA/config.ini" "$DATA/Macro.dat" "$out/"
}

build_native() {
    # Line tables only: enough for a debugger's stack and the tests' reports,
    # and a quarter less compiling than full debug information.
    configure "$BUILD/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
    cmake --build "$BUILD/native" -j "$JOBS"
    [ -f "$DATA/KDX_Lumo.ico" ] || { echo "build: generated data missing in $DATA" >&2; exit 1; }
}

build_windows() {  # architecture
    local arch=$1 dir="$BUILD/win-$1"
    [ -f "$DATA/KDX_Lumo.ico" ] || { echo "build: build the native part first ($DATA)" >&2; exit 1; }
    configure "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-$arch.cmake" -DKDX_DATA_DIR="$DATA"
    cmake --build "$dir" -j "$JOBS"
    # The release target's folder is what the installer and the portable zip
    # hold.
    local out="$ROOT/out/KDX_Lumo"
    [ "$arch" = i686 ] && out="$ROOT/out/KDX_Lumo-i686"
    lay_out "$arch" "$out"
    echo "build: program folder $out"
}

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(native i686 x86_64)
for part in "${parts[@]}"; do
    case $part in
        native) build_native ;;
        x86_64 | i686) build_windows "$part" ;;
        *) echo "build: unknown part '$part' (native, i686, x86_64)" >&2; exit 2 ;;
    esac
done
