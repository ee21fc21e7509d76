#!/bin/bash
# Builds everything: the native core, tests, kdxctl and the generated data;
# the Windows program for x86_64 (runs under Wine) and i686 (the release
# target); then lays out the program folders out/KDX_Lumo and out/KDX_Lumo-i686.
#
#   build.sh                 all of it
#   build.sh PART...         only these parts, in this order: native, x86_64
#                            (with out/KDX_Lumo), i686 (with out/KDX_Lumo-i686);
#                            the Windows parts need the native one's data
#                            (scripts/test.sh builds i686 beside the tests)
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
    if [ "$arch" = x86_64 ]; then
        cmake --build "$dir" -j "$JOBS"
        lay_out x86_64 "$ROOT/out/KDX_Lumo"
        echo "build: program folder $ROOT/out/KDX_Lumo"
    else
        # The release target: the programs must compile and link; its test
        # binaries cannot run here. Its folder is what the installer and the
        # portable zip hold.
        cmake --build "$dir" -j "$JOBS" --target KDX_Lumo kdxctl
        lay_out i686 "$ROOT/out/KDX_Lumo-i686"
    fi
}

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(native x86_64 i686)
for part in "${parts[@]}"; do
    case $part in
        native) build_native ;;
        x86_64 | i686) build_windows "$part" ;;
        *) echo "build: unknown part '$part' (native, x86_64, i686)" >&2; exit 2 ;;
    esac
done
