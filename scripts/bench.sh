#!/bin/bash
# Builds everything (as scripts/build.sh) and prints every benchmark's figures:
# the portable core natively (Google Benchmark) and the Win32 code under Wine,
# the release build (i686) beside the x86_64 one (scripts/win-bench.sh).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"
export WINEPREFIX=${WINEPREFIX:-$HOME/.kdx-wine}
"$ROOT/scripts/wine-prefix.sh"
echo "=== native (core_bench)"
"$BUILD/native/core_bench" --benchmark_min_time=0.2 "$@"
echo "=== Win32 under Wine (win_bench, both builds)"
"$ROOT/scripts/win-bench.sh"
