#!/bin/bash
# Installs, builds everything and runs every test tier:
#   0. the include directions of the layers (scripts/check_layers.sh);
#   1. the portable core natively (GoogleTest through ctest), again under
#      ASan+UBSan, and its concurrent parts under TSan;
#   2. the Win32 adapters and the framework layer under Wine (ctest);
#   3. end to end: the real KDX_Lumo.exe under Wine and Xvfb (tests/e2e),
#      the release artefacts of scripts/package.sh and their installer among them;
#   and the fuzzing harnesses briefly (clang, libFuzzer, ASan+UBSan: fuzz/).
# Ends with one line "N passed, M failed" over all tiers.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
JOBS=${KDX_JOBS:-$(nproc)}
cd "$ROOT"
"$ROOT/scripts/setup.sh" || exit 1
"$ROOT/scripts/build.sh" || exit 1
export WINEPREFIX=${WINEPREFIX:-$HOME/.kdx-wine}
"$ROOT/scripts/wine-prefix.sh" || exit 1

PASSED=0
FAILED=0
RESULTS=()

# Adds the counts of a ctest run from its closing line.
count_ctest() {  # name, log
    local line total failed
    line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$2" | tail -1)
    if [ -z "$line" ]; then
        RESULTS+=("$1: no result")
        FAILED=$((FAILED + 1))
        return
    fi
    failed=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    total=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
    PASSED=$((PASSED + total - failed))
    FAILED=$((FAILED + failed))
    RESULTS+=("$1: $((total - failed)) passed, $failed failed")
}

run_ctest() {  # name, dir, ctest args...
    local name=$1 dir=$2
    shift 2
    echo "=== $name"
    (cd "$dir" && ctest --output-on-failure -j "$JOBS" "$@") 2>&1 | tee "$BUILD/$name.log" | grep -vE "^ +[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed" 
    count_ctest "$name" "$BUILD/$name.log"
}

# Tier 0: include directions of the layers.
echo "=== layers"
line=$(bash "$ROOT/scripts/check_layers.sh" 2>&1 | tee "$BUILD/layers.log" | tail -1)
grep -v "passed, " "$BUILD/layers.log"
if [[ $line =~ ^layers:\ ([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
    PASSED=$((PASSED + BASH_REMATCH[1]))
    FAILED=$((FAILED + BASH_REMATCH[2]))
    RESULTS+=("$line")
else
    RESULTS+=("layers: no result")
    FAILED=$((FAILED + 1))
fi

# The release artefacts, for the installer's end-to-end tests; a failure to
# make them counts as one.
echo "=== package"
if ! "$ROOT/scripts/package.sh" >"$BUILD/package.log" 2>&1; then
    tail -30 "$BUILD/package.log"
    RESULTS+=("package: failed")
    FAILED=$((FAILED + 1))
fi

# Tier 1: native.
run_ctest native "$BUILD/native"

for san in address thread; do
    dir="$BUILD/native-$san"
    [ -f "$dir/build.ninja" ] || cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKDX_SANITIZE=$san >/dev/null
    if cmake --build "$dir" -j "$JOBS" --target core_tests >"$BUILD/build-$san.log" 2>&1; then
        if [ $san = address ]; then
            # The generator's reproducibility is checked by the plain native run;
            # under the sanitizers it costs minutes.
            ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest asan-ubsan "$dir" -E SkinDataGenerator
        else
            # The concurrent parts (the TSan build holds only their tests).
            TSAN_OPTIONS=halt_on_error=1 run_ctest tsan "$dir"
        fi
    else
        tail -30 "$BUILD/build-$san.log"
        RESULTS+=("$san build: failed")
        FAILED=$((FAILED + 1))
    fi
done

# The fuzzing harnesses as a regression tier: every seed input, then a few
# seconds of search each (scripts/fuzz.sh runs them for longer).
echo "=== fuzz"
bash "$ROOT/scripts/fuzz.sh" --quick 2>&1 | tee "$BUILD/fuzz.log"
line=$(grep -E "^fuzz: [0-9]+ passed, [0-9]+ failed$" "$BUILD/fuzz.log" | tail -1)
if [ -z "$line" ]; then
    RESULTS+=("fuzz: no result")
    FAILED=$((FAILED + 1))
else
    p=$(echo "$line" | sed -E 's/.*: ([0-9]+) passed.*/\1/')
    f=$(echo "$line" | sed -E 's/.* ([0-9]+) failed$/\1/')
    PASSED=$((PASSED + p))
    FAILED=$((FAILED + f))
    RESULTS+=("$line")
fi

# Tier 2 and 3 need a display for Wine.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    Xvfb :88 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB=$!
    export DISPLAY=:88
    trap 'kill $XVFB 2>/dev/null; wineserver -k 2>/dev/null' EXIT
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

# Tier 2: Win32 code under Wine.
run_ctest wine "$BUILD/win-x86_64"

# Tier 3: end to end.
export KDX_PROGRAM_DIR="$ROOT/out/KDX_Lumo"
for script in "$ROOT"/tests/e2e/*.sh; do
    [ "$(basename "$script")" = lib.sh ] && continue
    name=$(basename "$script" .sh)
    echo "=== e2e $name"
    log="$BUILD/e2e-$name.log"
    timeout 600 bash "$script" 2>&1 | tee "$log"
    line=$(grep -E "^[A-Za-z0-9_.-]+: [0-9]+ passed, [0-9]+ failed$" "$log" | tail -1)
    if [ -z "$line" ]; then
        RESULTS+=("e2e $name: no result")
        FAILED=$((FAILED + 1))
        continue
    fi
    p=$(echo "$line" | sed -E 's/.*: ([0-9]+) passed.*/\1/')
    f=$(echo "$line" | sed -E 's/.* ([0-9]+) failed$/\1/')
    PASSED=$((PASSED + p))
    FAILED=$((FAILED + f))
    RESULTS+=("e2e $line")
done
wineserver -k 2>/dev/null

echo "=== summary"
printf '%s\n' "${RESULTS[@]}"
echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
