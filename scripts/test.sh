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
#
# The sanitizer and fuzzing tiers only compute, while Wine and the end-to-end
# scripts mostly wait (program starts, windows, sleeps): the former run in the
# background at the lowest priority (nice 19) beside the latter, which keep
# the processors first. Their output follows once they are done.
# KDX_SERIAL=1 runs everything one after the other.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
JOBS=${KDX_JOBS:-$(nproc)}
cd "$ROOT"
"$ROOT/scripts/setup.sh" || exit 1
export WINEPREFIX=${WINEPREFIX:-$HOME/.kdx-wine}
# The prefix's first start mostly waits on Wine; it goes beside the build.
"$ROOT/scripts/wine-prefix.sh" >"${TMPDIR:-/tmp}/kdx-wine-prefix.$$.log" 2>&1 &
PREFIX_PID=$!
"$ROOT/scripts/build.sh" || exit 1
echo "(setup and build: $SECONDS s)"
if ! wait $PREFIX_PID; then
    cat "${TMPDIR:-/tmp}/kdx-wine-prefix.$$.log"
    exit 1
fi
rm -f "${TMPDIR:-/tmp}/kdx-wine-prefix.$$.log"

# Each tier adds one line "PASSED FAILED text" to the file $TALLY; the summary
# adds them up.
TALLY_FG="$BUILD/tally-foreground"
TALLY_BG="$BUILD/tally-background"
rm -f "$TALLY_FG" "$TALLY_BG"
TALLY=$TALLY_FG

tally() { echo "$1 $2 $3" >>"$TALLY"; }  # passed, failed, text

# Counts a ctest run from its closing line.
count_ctest() {  # name, log
    local line total failed
    line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$2" | tail -1)
    if [ -z "$line" ]; then
        tally 0 1 "$1: no result"
        return
    fi
    failed=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    total=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
    tally $((total - failed)) "$failed" "$1: $((total - failed)) passed, $failed failed"
}

run_ctest() {  # name, dir, ctest args...
    local name=$1 dir=$2
    shift 2
    echo "=== $name"
    local start=$SECONDS
    (cd "$dir" && ctest --output-on-failure -j "$JOBS" "$@") 2>&1 | tee "$BUILD/$name.log" | grep -vE "^ +[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed"
    count_ctest "$name" "$BUILD/$name.log"
    echo "($name: $((SECONDS - start)) s)"
}

# Counts a tier whose last line of the form "NAME: N passed, M failed" says it.
count_line() {  # name, log, prefix for the summary
    local line
    line=$(grep -E "^[A-Za-z0-9_.-]+: [0-9]+ passed, [0-9]+ failed$" "$2" | tail -1)
    if [ -z "$line" ]; then
        tally 0 1 "$1: no result"
        return
    fi
    [[ $line =~ ^[^:]+:\ ([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]
    tally "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" "$3$line"
}

# The compute-only tiers: the core under ASan+UBSan and TSan, the fuzzing
# harnesses (every seed input, then a few seconds of search each;
# scripts/fuzz.sh runs them for longer).
compute_tiers() {
    local san dir start
    for san in address thread; do
        dir="$BUILD/native-$san"
        start=$SECONDS
        [ -f "$dir/build.ninja" ] || cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKDX_SANITIZE=$san >/dev/null
        if cmake --build "$dir" -j "$JOBS" --target core_tests >"$BUILD/build-$san.log" 2>&1; then
            echo "($san build: $((SECONDS - start)) s)"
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
            tally 0 1 "$san build: failed"
        fi
    done
    echo "=== fuzz"
    start=$SECONDS
    bash "$ROOT/scripts/fuzz.sh" --quick 2>&1 | tee "$BUILD/fuzz.log"
    count_line fuzz "$BUILD/fuzz.log" ""
    echo "(fuzz: $((SECONDS - start)) s)"
}

rm -f "$TALLY_BG.done"
if [ "${KDX_SERIAL:-0}" = 1 ]; then
    COMPUTE_PID=""
else
    (
        renice -n 19 -p $BASHPID >/dev/null
        TALLY=$TALLY_BG
        compute_tiers
        echo "done" >>"$TALLY.done"
    ) </dev/null >"$BUILD/compute-tiers.log" 2>&1 &
    COMPUTE_PID=$!
fi

# Tier 0: include directions of the layers.
echo "=== layers"
bash "$ROOT/scripts/check_layers.sh" >"$BUILD/layers.log" 2>&1
grep -v "passed, " "$BUILD/layers.log"
count_line layers "$BUILD/layers.log" ""

# The release artefacts, for the installer's end-to-end tests; a failure to
# make them counts as one.
echo "=== package"
start=$SECONDS
if ! "$ROOT/scripts/package.sh" >"$BUILD/package.log" 2>&1; then
    tail -30 "$BUILD/package.log"
    tally 0 1 "package: failed"
fi
echo "(package: $((SECONDS - start)) s)"

# Tier 1: native.
run_ctest native "$BUILD/native"

[ -z "$COMPUTE_PID" ] && compute_tiers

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

# Tier 3: end to end, every tests/e2e/*.sh but lib.sh.
export KDX_PROGRAM_DIR="$ROOT/out/KDX_Lumo"
for script in "$ROOT"/tests/e2e/*.sh; do
    [ "$(basename "$script")" = lib.sh ] && continue
    name=$(basename "$script" .sh)
    echo "=== e2e $name"
    log="$BUILD/e2e-$name.log"
    start=$SECONDS
    timeout 600 bash "$script" 2>&1 | tee "$log"
    echo "(e2e $name: $((SECONDS - start)) s)"
    count_line "e2e $name" "$log" "e2e "
done
wineserver -k 2>/dev/null

if [ -n "$COMPUTE_PID" ]; then
    echo "=== waiting for the sanitizer and fuzzing tiers"
    start=$SECONDS
    wait "$COMPUTE_PID"
    echo "(waited $((SECONDS - start)) s)"
    cat "$BUILD/compute-tiers.log"
    [ -f "$TALLY_BG.done" ] || tally 0 1 "sanitizer and fuzzing tiers: did not finish"
fi

echo "=== summary ($SECONDS s in all)"
PASSED=0
FAILED=0
while read -r p f text; do
    PASSED=$((PASSED + p))
    FAILED=$((FAILED + f))
    echo "$text"
done < <(cat "$TALLY_FG" "$TALLY_BG" 2>/dev/null)
echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
