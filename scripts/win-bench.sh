#!/bin/bash
# Runs win_bench.exe of both Windows builds under Wine, the release build
# (i686, 32-bit Wine) and then the x86_64 one, and prints their figures side
# by side: each line once, with its figures as "i686|x86_64" where the two
# differ. Each build's own output stays in build/win_bench-ARCH.txt.
#   bash scripts/win-bench.sh [CASE]   only the cases whose name holds CASE
#                                      (launch, resident, render, device, ...)
# Needs both builds (scripts/build.sh) and the Wine prefix (scripts/wine-prefix.sh).
# The launch figures start, beside this tree's program, the program as it was
# at KDX_BENCH_BEFORE_REV (a revision of this repository: by default the last
# one before the start-up work; "none" for no comparison), built once per
# revision and architecture into build/before-REV (a few minutes the first time).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
JOBS=${KDX_JOBS:-$(nproc)}
BEFORE_REV=${KDX_BENCH_BEFORE_REV:-78018f7}
export WINEPREFIX=${WINEPREFIX:-$HOME/.kdx-wine} LC_ALL=C.UTF-8
if [ -z "${DISPLAY:-}" ]; then
    Xvfb :78 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB=$!
    export DISPLAY=:78
    trap 'kill $XVFB 2>/dev/null' EXIT
    sleep 1
fi
# The earlier program of one architecture, built when missing; prints its
# path, or nothing (with the reason on stderr) when it cannot be had.
before_program() {  # arch
    local top="$BUILD/before-$BEFORE_REV"
    local src="$top/src" dir="$top/win-$1"
    if [ ! -f "$dir/KDX_Lumo.exe" ]; then
        echo "win-bench: building KDX_Lumo.exe ($1) as of $BEFORE_REV for the launch comparison" >&2
        if [ ! -f "$src/CMakeLists.txt" ]; then
            mkdir -p "$src"
            git -C "$ROOT" archive "$BEFORE_REV" | tar -x -C "$src" ||
                { echo "win-bench: revision $BEFORE_REV not found: no comparison" >&2; rm -rf "$src"; return 0; }
        fi
        { cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-$1.cmake" -DKDX_DATA_DIR="$BUILD/native/program-data" &&
            cmake --build "$dir" -j "$JOBS" --target KDX_Lumo; } >"$top/build-$1.log" 2>&1 ||
            { echo "win-bench: the build as of $BEFORE_REV failed ($top/build-$1.log): no comparison" >&2; return 0; }
    fi
    echo "$dir/KDX_Lumo.exe"
}

filter=${1:-}
for arch in i686 x86_64; do
    before=""
    # Only for a run with the launch case.
    if [ "$BEFORE_REV" != none ] && [[ launch == *"$filter"* ]]; then before=$(before_program "$arch"); fi
    (cd "$BUILD/win-$arch" && KDX_BENCH_BEFORE=${before:+Z:${before//\//\\}} \
        "$ROOT/scripts/wine-run.sh" ./win_bench.exe "$@") 2>&1 | tr -d '\r' >"$BUILD/win_bench-$arch.txt"
done

# Line by line: where both lines say the same between their figures, one
# line with the figures paired; otherwise both lines, each marked.
awk -v A="$BUILD/win_bench-i686.txt" -v B="$BUILD/win_bench-x86_64.txt" '
    # The text of a line with its figures taken out (into nums[]); returns the count.
    function split_figures(line, nums, texts,   n, rest) {
        n = 0
        rest = line
        while (match(rest, /-?[0-9]+(\.[0-9]+)?/)) {
            texts[n] = substr(rest, 1, RSTART - 1)
            nums[++n] = substr(rest, RSTART, RLENGTH)
            rest = substr(rest, RSTART + RLENGTH)
        }
        texts[n] = rest
        return n
    }
    # Columns padded to the width of a figure differ in their spaces only.
    function shape(n, texts,   s, i, t) {
        s = ""
        for (i = 0; i <= n; ++i) {
            t = texts[i]
            gsub(/ +/, " ", t)
            s = s t "#"
        }
        return s
    }
    BEGIN {
        print "win_bench, figures as i686|x86_64 where the builds differ"
        na = 0
        while ((getline line < A) > 0) a[++na] = line
        nb = 0
        while ((getline line < B) > 0) b[++nb] = line
        n = na > nb ? na : nb
        for (i = 1; i <= n; ++i) {
            split("", an); split("", at); split("", bn); split("", bt)
            ca = split_figures(a[i], an, at)
            cb = split_figures(b[i], bn, bt)
            if (i <= na && i <= nb && ca == cb && shape(ca, at) == shape(cb, bt)) {
                out = at[0]
                for (k = 1; k <= ca; ++k) out = out (an[k] == bn[k] ? an[k] : an[k] "|" bn[k]) at[k]
                print out
            } else {
                if (i <= na) print "i686:   " a[i]
                if (i <= nb) print "x86_64: " b[i]
            }
        }
    }'
