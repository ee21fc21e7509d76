#!/bin/bash
# Builds the release artefacts into out/dist/:
#   KDX_Lumo-<version>-setup.exe      the installer (32-bit, the i686 build)
#   KDX_Lumo-<version>-portable.zip   the i686 program folder, as KDX_Lumo/
#   KDX_Lumo-<version>-x64-setup.exe  the same installer for x86-64 around the
#                                     x86_64 build (the tests install both)
# The version is the CMake project version (build/win-i686/generated).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
cd "$ROOT"
# Built first, unless the caller has just built both program folders.
[ "${KDX_PACKAGE_BUILT:-0}" = 1 ] || "$ROOT/scripts/build.sh"

header="$BUILD/win-i686/generated/kdx_version.h"
define() { sed -n -E "s/^#define $1 \"(.*)\"$/\1/p" "$header"; }
VERSION=$(define KDX_VERSION_TEXT)
PUBLISHER=$(define KDX_PUBLISHER)
[ -n "$VERSION" ] || { echo "package: no version in $header" >&2; exit 1; }

DIST="$ROOT/out/dist"
STAGE="$BUILD/package"
rm -rf "$DIST" "$STAGE"
mkdir -p "$DIST" "$STAGE"

nsis() {  # program folder, output file, extra makensis arguments...
    local dir=$1 out=$2
    shift 2
    makensis -V2 -WX -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DPUBLISHER="$PUBLISHER" \
        -DPROGRAM_DIR="$dir" -DICON="$BUILD/native/program-data/KDX_Lumo.ico" -DOUTFILE="$out" \
        "$@" "$ROOT/packaging/windows/KDX_Lumo.nsi"
}
nsis "$ROOT/out/KDX_Lumo-i686" "$DIST/KDX_Lumo-$VERSION-setup.exe"
nsis "$ROOT/out/KDX_Lumo" "$DIST/KDX_Lumo-$VERSION-x64-setup.exe" -DX64

cp -r "$ROOT/out/KDX_Lumo-i686" "$STAGE/KDX_Lumo"
(cd "$STAGE" && zip -q -r -X "$DIST/KDX_Lumo-$VERSION-portable.zip" KDX_Lumo)

echo "package: $VERSION"
ls -l "$DIST" | tail -n +2
