#!/bin/bash
# Installs, builds everything and runs every test tier:
#   0. the include directions of the layers (scripts/check_layers.sh);
#   1. the portable core natively (GoogleTest through ctest), again under
#      ASan+UBSan, and its concurrent parts under TSan;
#   2. the Win32 adapters and the framework layer under Wine (ctest);
#   3. end to end: the real KDX_Lumo.exe under Wine and Xvfb (tests/e2e),
#      the release artefacts of scripts/package.sh and their installer among them;
#   and the fuzzing harnesses briefly (clang, libFuzzer, ASan+UBSan: fuzz/);
#   and kdxctl through a real kernel in a QEMU machine (tests/kernel).
# Ends with one line "N passed, M failed" over all tiers.
#
# The release build (i686) with its artefacts, the sanitizer and the fuzzing
# tiers only compute, while Wine and the end-to-end scripts mostly wait
# (program starts, windows, sleeps): the former run in the background at the
# lowest priority (nice 19) beside the latter, which keep the processors
# first. The end-to-end scripts run in two lanes, each with its own X display
# and Wine prefix (a copy), taking the next script as they finish one; the
# installer's script waits for the artefacts. Output of the background and of
# each script follows once it is done.
# KDX_SERIAL=1 runs everything one after the other, in one lane.
# KDX_DISPLAY_1 and KDX_DISPLAY_2 (default 88 and 87) are the X displays the
# lanes start when there is none, E2E_PORT_FIRST (default 47200) the first port
# lane 1 tries for the simulated mouse (lane 2: 200 above it): several runs
# side by side on one machine each take their own, and a Wine prefix of their
# own (WINEPREFIX).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
JOBS=${KDX_JOBS:-$(nproc)}
SERIAL=${KDX_SERIAL:-0}
cd "$ROOT"
"$ROOT/scripts/setup.sh" || exit 1
export WINEPREFIX=${WINEPREFIX:-$HOME/.kdx-wine}
# Wine names Unix files through the locale's character set: without a UTF-8
# locale (a bare CI shell) the tests' folders named in Japanese are mangled.
export LC_ALL=C.UTF-8
# The prefix's first start mostly waits on Wine; it goes beside the build.
PREFIX_LOG=$(mktemp)
"$ROOT/scripts/wine-prefix.sh" >"$PREFIX_LOG" 2>&1 &
PREFIX_PID=$!
# What the Wine tiers need; the release build comes later, in the background.
"$ROOT/scripts/build.sh" native x86_64 || exit 1
echo "(setup and build: $SECONDS s)"
if ! wait $PREFIX_PID; then
    cat "$PREFIX_LOG"
    exit 1
fi
rm -f "$PREFIX_LOG"

# Each tier adds one line "PASSED FAILED text" to the file $TALLY; the summary
# adds them up.
TALLY_FG="$BUILD/tally-foreground"
TALLY_BG="$BUILD/tally-background"
rm -f "$TALLY_FG" "$TALLY_BG" "$BUILD"/tally-e2e-*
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

# The release build and its artefacts (the installer's script waits for
# them: $PACKAGE_STATUS says "ok" or "failed" once they are done).
PACKAGE_STATUS="$BUILD/package.status"
rm -f "$PACKAGE_STATUS"
release_tier() {
    local start=$SECONDS
    echo "=== release build and package"
    if "$ROOT/scripts/build.sh" i686 >"$BUILD/build-i686.log" 2>&1 &&
        KDX_PACKAGE_BUILT=1 "$ROOT/scripts/package.sh" >"$BUILD/package.log" 2>&1; then
        echo ok >"$PACKAGE_STATUS"
    else
        tail -30 "$BUILD/build-i686.log" "$BUILD/package.log" 2>/dev/null
        tally 0 1 "release build and package: failed"
        echo failed >"$PACKAGE_STATUS"
    fi
    echo "(release build and package: $((SECONDS - start)) s)"
}

# Runs a GoogleTest program in one process (the sanitizer tiers: a process
# per test, as ctest starts them, costs each its sanitizer's start) and counts
# its tests from its closing lines; a failing exit without a failed test (a
# report at exit) counts as one failure.
run_gtest() {  # name, program, arguments...
    local name=$1 program=$2 start=$SECONDS rc ran passed skipped failed
    shift 2
    echo "=== $name"
    (cd "$(dirname "$program")" && timeout 1200 "$program" --gtest_brief=1 "$@") >"$BUILD/$name.log" 2>&1
    rc=$?
    grep -vE "^\[ +(OK|RUN) +\]" "$BUILD/$name.log" | tail -200
    # In brief mode the closing lines count the tests run, passed and skipped.
    ran=$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$BUILD/$name.log" | tail -1)
    passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$BUILD/$name.log" | tail -1)
    skipped=$(sed -nE 's/^\[  SKIPPED \] ([0-9]+) tests?\..*/\1/p' "$BUILD/$name.log" | tail -1)
    failed=$(( ${ran:-0} - ${passed:-0} - ${skipped:-0} ))
    if [ -z "$ran" ]; then
        tally 0 1 "$name: no result (exit $rc)"
    elif [ "$rc" -ne 0 ] && [ "$failed" -eq 0 ]; then
        tally $((ran)) 1 "$name: $ran passed, exit $rc after them"
    else
        tally $((ran - failed)) "$failed" "$name: $((ran - failed)) passed, $failed failed"
    fi
    echo "($name: $((SECONDS - start)) s)"
}

# The compute-only tiers: the core under ASan+UBSan and TSan, the fuzzing
# harnesses (every seed input, then a few seconds of search each;
# scripts/fuzz.sh runs them for longer). Line tables are all the debug
# information their reports need.
compute_tiers() {
    local san dir start
    for san in address thread; do
        dir="$BUILD/native-$san"
        start=$SECONDS
        [ -f "$dir/build.ninja" ] || cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKDX_SANITIZE=$san >/dev/null
        if cmake --build "$dir" -j "$JOBS" --target core_tests >"$BUILD/build-$san.log" 2>&1; then
            echo "($san build: $((SECONDS - start)) s)"
            if [ $san = address ]; then
                # The generator's reproducibility is checked by the plain native run;
                # under the sanitizers it costs minutes.
                ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_gtest asan-ubsan "$dir/core_tests" --gtest_filter=-*SkinDataGenerator*
            else
                # The concurrent parts (the TSan build holds only their tests).
                TSAN_OPTIONS=halt_on_error=1 run_gtest tsan "$dir/core_tests"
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

# kdxctl through a real kernel: a QEMU machine (no KVM) with a virtual
# KORVIX3 made through uhid (tests/kernel).
kernel_tier() {
    echo "=== kernel"
    # At the usual priority: its scenarios wait on the machine's timers, as
    # the Wine tiers wait on theirs.
    (renice -n 0 -p $BASHPID >/dev/null && exec bash "$ROOT/tests/kernel/run.sh") >"$BUILD/kernel.log" 2>&1
    cat "$BUILD/kernel.log"
    count_line kernel "$BUILD/kernel.log" ""
}

background_tiers() {
    release_tier
    kernel_tier
    compute_tiers
}

rm -f "$TALLY_BG.done"
if [ "$SERIAL" = 1 ]; then
    BACKGROUND_PID=""
else
    (
        renice -n 19 -p $BASHPID >/dev/null
        TALLY=$TALLY_BG
        background_tiers
        echo "done" >>"$TALLY.done"
    ) </dev/null >"$BUILD/background-tiers.log" 2>&1 &
    BACKGROUND_PID=$!
fi

# Tier 0: include directions of the layers.
echo "=== layers"
bash "$ROOT/scripts/check_layers.sh" >"$BUILD/layers.log" 2>&1
grep -v "passed, " "$BUILD/layers.log"
count_line layers "$BUILD/layers.log" ""

# Tier 1: native.
run_ctest native "$BUILD/native"

[ -z "$BACKGROUND_PID" ] && background_tiers

# Tier 2 and 3 need a display for Wine.
XVFBS=()
start_xvfb() {  # display number
    Xvfb ":$1" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFBS+=($!)
    for _ in $(seq 50); do DISPLAY=":$1" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}
PREFIXES=("$WINEPREFIX")
cleanup() {
    local p
    for p in "${PREFIXES[@]}"; do WINEPREFIX=$p wineserver -k 2>/dev/null; done
    [ ${#XVFBS[@]} -gt 0 ] && kill "${XVFBS[@]}" 2>/dev/null
    [ ${#PREFIXES[@]} -gt 1 ] && rm -rf "${PREFIXES[1]}"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    start_xvfb "${KDX_DISPLAY_1:-88}"
    export DISPLAY=":${KDX_DISPLAY_1:-88}"
fi

# Tier 2: Win32 code under Wine.
run_ctest wine "$BUILD/win-x86_64"

# Tier 3: end to end, every tests/e2e/*.sh but lib.sh: the longest first (as
# tests/e2e/durations lists them; a script it does not know counts as long),
# the installer's last, since it waits for the artefacts.
export KDX_PROGRAM_DIR="$ROOT/out/KDX_Lumo"
E2E_QUEUE="$BUILD/e2e-queue"
{
    for script in "$ROOT"/tests/e2e/*.sh; do
        name=$(basename "$script" .sh)
        [ "$name" = lib ] && continue
        t=$(sed -n "s/^$name \([0-9]*\)$/\1/p" "$ROOT/tests/e2e/durations" | tail -1)
        [ "$name" = installer ] && t=-1
        echo "${t:-100000} $name"
    done
} | sort -k1,1nr -k2 | cut -d' ' -f2 >"$E2E_QUEUE"

# Takes the next script of the queue; nothing once it is empty.
next_script() {
    (
        flock 9
        head -1 "$E2E_QUEUE"
        sed -i 1d "$E2E_QUEUE"
    ) 9>"$E2E_QUEUE.lock"
}

# One lane: the next script until none is left, each with its output kept.
e2e_lane() {  # lane number
    local name log start
    TALLY="$BUILD/tally-e2e-$1"
    while name=$(next_script) && [ -n "$name" ]; do
        log="$BUILD/e2e-$name.log"
        if [ "$name" = installer ]; then
            while [ ! -f "$PACKAGE_STATUS" ]; do sleep 1; done
        fi
        start=$SECONDS
        timeout 600 bash "$ROOT/tests/e2e/$name.sh" >"$log" 2>&1 </dev/null
        { echo "=== e2e $name"; cat "$log"; echo "(e2e $name: $((SECONDS - start)) s)"; }
        count_line "e2e $name" "$log" "e2e "
    done
}

echo "=== e2e"
start=$SECONDS
if [ "$SERIAL" = 1 ]; then
    e2e_lane 1
else
    # The second lane: a display and a copy of the prepared prefix of its own,
    # and ports of its own for the simulated mouse.
    start_xvfb "${KDX_DISPLAY_2:-87}"
    PREFIXES+=("$WINEPREFIX-lane2")
    rm -rf "${PREFIXES[1]}"
    wineserver -w 2>/dev/null  # the registry on the disk as the Wine tier left it
    cp -a "$WINEPREFIX" "${PREFIXES[1]}"
    e2e_lane 1 &
    LANE1=$!
    (
        export DISPLAY=":${KDX_DISPLAY_2:-87}" WINEPREFIX=${PREFIXES[1]} E2E_PORT_FIRST=$((${E2E_PORT_FIRST:-47200} + 200))
        e2e_lane 2
    ) &
    LANE2=$!
    wait $LANE1 $LANE2
fi
echo "(e2e: $((SECONDS - start)) s)"
cat "$BUILD"/tally-e2e-* >>"$TALLY_FG" 2>/dev/null

if [ -n "$BACKGROUND_PID" ]; then
    echo "=== waiting for the release build, sanitizer and fuzzing tiers"
    start=$SECONDS
    wait "$BACKGROUND_PID"
    echo "(waited $((SECONDS - start)) s)"
    cat "$BUILD/background-tiers.log"
    [ -f "$TALLY_BG.done" ] || tally 0 1 "background tiers: did not finish"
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
