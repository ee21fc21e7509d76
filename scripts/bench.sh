#!/bin/bash
# Builds everything (as scripts/build.sh) and prints every benchmark's figures:
# the portable core natively (Google Benchmark) and the Win32 code under Wine.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"
export WINEPREFIX=${WINEPREFIX:-$HOME/.kdx-wine}
"$ROOT/scripts/wine-prefix.sh"
echo "=== native (core_bench)"
"$BUILD/native/core_bench" --benchmark_min_time=0.2 "$@"
echo "=== Win32 under Wine (win_bench)"
if [ -z "${DISPLAY:-}" ]; then
    Xvfb :78 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB=$!
    export DISPLAY=:78
    trap 'kill $XVFB 2>/dev/null' EXIT
    sleep 1
fi
cd "$BUILD/win-x86_64" && "$ROOT/scripts/wine-run.sh" ./win_bench.exe
