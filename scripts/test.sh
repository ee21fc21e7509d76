#!/bin/bash
# Installs, builds everything and runs every test tier:
#   0. the include directions of the layers (scripts/check_layers.sh);
#   1. the portable core natively (GoogleTest through ctest), again under
#      ASan+UBSan, and its concurrent parts under TSan;
#   2. the Win32 adapters and the framework layer under Wine (ctest), for the
#      release build (i686, under 32-bit Wine) and for x86_64;
#   3. end to end: the real KDX_Lumo.exe under Wine and Xvfb (tests/e2e), the
#      release build in every script and the x86_64 build in those that say
#      so (a line "# e2e-arch: i686 x86_64"); the release artefacts of
#      scripts/package.sh and their installers among them;
#      the Debian package in a clean Debian root (tests/package/deb.sh);
#   and the fuzzing harnesses briefly (clang, libFuzzer, ASan+UBSan: fuzz/);
#   and kdxctl through a real kernel in a QEMU machine (tests/kernel).
# Ends with one line "N passed, M failed" over all tiers.
#
# The release build comes first, right after the native one: the Wine tiers
# start with it. The x86_64 build with the artefacts, the sanitizer and the
# fuzzing tiers only compute, while Wine and the end-to-end scripts mostly
# wait (program starts, windows, sleeps): the former run in the background at
# the lowest priority (nice 19) beside the latter, which keep the processors
# first. The Wine tiers and the end-to-end scripts are jobs of two lanes, each
# with its own X display and Wine prefix (a copy), taking the longest job
# that can run (tests/e2e/durations) as they finish one; a job of the x86_64
# build waits for that build, the installer's for the artefacts. Output of
# the background and of each job follows once it is done.
# KDX_SERIAL=1 runs everything one after the other, in one lane.
# KDX_DISPLAY_1 and KDX_DISPLAY_2 (default 88 and 87) are the X displays the
# lanes start when there is none, E2E_PORT_FIRST (default 27200) the first port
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
if [ -x /usr/lib/wine/wine ]; then
    echo "wine: $(wine --version 2>/dev/null): the i686 build under 32-bit Wine (/usr/lib/wine/wine), the x86_64 build under 64-bit Wine (/usr/lib/wine/wine64)"
else
    echo "wine: $(wine --version 2>/dev/null) without 32-bit Wine (wine32): the i686 build cannot run"
fi
# The prefix's first start mostly waits on Wine; it goes beside the build.
PREFIX_LOG=$(mktemp)
"$ROOT/scripts/wine-prefix.sh" >"$PREFIX_LOG" 2>&1 &
PREFIX_PID=$!
"$ROOT/scripts/build.sh" native || exit 1

# Each tier adds one line "PASSED FAILED text" to the file $TALLY; the summary
# adds them up.
TALLY_FG="$BUILD/tally-foreground"
TALLY_BG="$BUILD/tally-background"
rm -f "$TALLY_FG" "$TALLY_BG" "$BUILD"/tally-lane-*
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

# The builds the jobs wait for: $BUILD/status-NAME says "ok" or "failed"
# once NAME (build-i686, build-x86_64, package) is done.
rm -f "$BUILD"/status-*
status_of() { cat "$BUILD/status-$1" 2>/dev/null; }
built() {  # name, command...
    local name=$1 start=$SECONDS
    shift
    echo "=== $name"
    if "$@" >"$BUILD/$name.log" 2>&1; then
        echo ok >"$BUILD/status-$name"
    else
        tail -30 "$BUILD/$name.log"
        tally 0 1 "$name: failed"
        echo failed >"$BUILD/status-$name"
    fi
    echo "($name: $((SECONDS - start)) s)"
}

# The x86_64 build, then the release artefacts (they hold both builds).
x86_64_tier() {
    built build-x86_64 "$ROOT/scripts/build.sh" x86_64
    while [ -z "$(status_of build-i686)" ]; do sleep 1; done
    if [ "$(status_of build-x86_64)$(status_of build-i686)" = okok ]; then
        KDX_PACKAGE_BUILT=1 built package "$ROOT/scripts/package.sh"
    else
        echo failed >"$BUILD/status-package"
    fi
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
                # The concurrent parts (the TSan build holds only their tests),
                # a process each: std::mutex ends without telling the
                # sanitizer, so in one process a later test's mutex at a
                # freed or reused address would join the lock orders of two
                # tests into a cycle that no run can take. Their starts cost
                # a few seconds in all.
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

# The Debian package: lintian, then install, use and purge in a clean Debian
# root (tests/package/deb.sh). The root, made from Debian's mirror, is made
# while the release build runs.
deb_tier() {  # pid of the root's making
    local start=$SECONDS
    echo "=== deb"
    wait "$1"
    cat "$BUILD/deb-root.log"
    bash "$ROOT/tests/package/deb.sh" >"$BUILD/deb.log" 2>&1
    grep -v '^ok ' "$BUILD/deb.log"
    count_line deb "$BUILD/deb.log" ""
    echo "(deb: $((SECONDS - start)) s)"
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
    bash "$ROOT/tests/package/deb.sh" prepare >"$BUILD/deb-root.log" 2>&1 &
    local root=$!
    x86_64_tier
    deb_tier $root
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

# The release build: what the Wine tiers start with.
built build-i686 "$ROOT/scripts/build.sh" i686
echo "(setup and build: $SECONDS s)"
if ! wait $PREFIX_PID; then
    cat "$PREFIX_LOG"
    exit 1
fi
rm -f "$PREFIX_LOG"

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

# Tiers 2 and 3 are the lanes' jobs, one a line "KIND NAME ARCH": "wine
# win_tests ARCH" (the Win32 tests of that build through ctest) or "e2e NAME
# ARCH" (tests/e2e/NAME.sh against that build); the longest first, as
# tests/e2e/durations lists them (a job it does not know counts as long), the
# installers last.
JOBS_QUEUE="$BUILD/lane-jobs"
e2e_archs() {  # script: the builds it runs against
    local line
    line=$(sed -n 's/^# e2e-arch: *//p' "$1" | head -1)
    echo "${line:-i686}"
}
{
    for arch in i686 x86_64; do echo "wine win_tests $arch"; done
    for script in "$ROOT"/tests/e2e/*.sh; do
        name=$(basename "$script" .sh)
        [ "$name" = lib ] && continue
        for arch in $(e2e_archs "$script"); do echo "e2e $name $arch"; done
    done
} | while read -r kind name arch; do
    t=$(sed -n "s/^$name \([0-9]*\)$/\1/p" "$ROOT/tests/e2e/durations" | tail -1)
    [ "$name" = installer ] && t=-1
    echo "${t:-100000} $kind $name $arch"
done | sort -k1,1nr -k2 | cut -d' ' -f2- >"$JOBS_QUEUE"

# What a job waits for: its build, or the artefacts.
job_needs() {  # name arch
    if [ "$1" = installer ]; then echo package; else echo "build-$2"; fi
}

# Takes the first job of the queue whose build is done (or failed); prints
# nothing when the queue is empty, "wait" when every job left still waits.
next_job() {
    (
        flock 9
        local n=0 kind name arch need
        while read -r kind name arch; do
            n=$((n + 1))
            need=$(job_needs "$name" "$arch")
            if [ -n "$(status_of "$need")" ]; then
                echo "$kind $name $arch"
                sed -i "${n}d" "$JOBS_QUEUE"
                exit 0
            fi
        done <"$JOBS_QUEUE"
        [ $n -gt 0 ] && echo wait
    ) 9>"$JOBS_QUEUE.lock"
}

# One lane: the next job until none is left, each with its output kept.
lane() {  # lane number
    local job kind name arch log start need limit
    TALLY="$BUILD/tally-lane-$1"
    # What a Wine start costs here now: the wait for a program to come up and
    # a script's time limit grow with it.
    E2E_WINE_START_MS=$(bash -c 'source "$1/tests/e2e/lib.sh"; e2e_wine_start_ms' _ "$ROOT")
    export E2E_WINE_START_MS
    echo "(lane $1: a Wine start takes $E2E_WINE_START_MS ms)"
    limit=$((600 + 200 * E2E_WINE_START_MS / 1000))
    local restarted=""
    while job=$(next_job) && [ -n "$job" ]; do
        if [ "$job" = wait ]; then
            sleep 1
            continue
        fi
        # A display that went away would fail every job after it.
        if ! xdpyinfo >/dev/null 2>&1; then
            echo "(lane $1: the display $DISPLAY had gone; started again)"
            [ -n "$restarted" ] && kill "$restarted" 2>/dev/null
            Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
            restarted=$!
            for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
        fi
        read -r kind name arch <<<"$job"
        log="$BUILD/$kind-$name-$arch.log"
        start=$SECONDS
        need=$(job_needs "$name" "$arch")
        if [ "$(status_of "$need")" != ok ]; then
            echo "=== $kind $name ($arch): not run, $need failed"
            tally 0 1 "$kind $arch $name: not run, $need failed"
        elif [ "$kind" = wine ]; then
            (cd "$BUILD/win-$arch" && ctest --output-on-failure) >"$log" 2>&1 </dev/null
            { echo "=== wine $arch"; grep -vE "^ +[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed" "$log"; }
            count_ctest "wine $arch" "$log"
        else
            E2E_ARCH=$arch timeout "$limit" bash "$ROOT/tests/e2e/$name.sh" >"$log" 2>&1 </dev/null
            { echo "=== e2e $name ($arch)"; cat "$log"; }
            count_line "e2e $name" "$log" "e2e $arch "
        fi
        echo "($kind $name $arch: $((SECONDS - start)) s)"
    done
    [ -n "$restarted" ] && kill "$restarted" 2>/dev/null
    return 0
}

echo "=== Wine and end to end"
start=$SECONDS
if [ "$SERIAL" = 1 ]; then
    lane 1
else
    # The second lane: a display and a copy of the prepared prefix of its own,
    # and ports of its own for the simulated mouse.
    start_xvfb "${KDX_DISPLAY_2:-87}"
    PREFIXES+=("$WINEPREFIX-lane2")
    rm -rf "${PREFIXES[1]}"
    wineserver -w 2>/dev/null  # the registry on the disk
    cp -a "$WINEPREFIX" "${PREFIXES[1]}"
    lane 1 &
    LANE1=$!
    (
        export DISPLAY=":${KDX_DISPLAY_2:-87}" WINEPREFIX=${PREFIXES[1]} E2E_PORT_FIRST=$((${E2E_PORT_FIRST:-27200} + 200))
        lane 2
    ) &
    LANE2=$!
    wait $LANE1 $LANE2
fi
echo "(Wine and end to end: $((SECONDS - start)) s)"
cat "$BUILD"/tally-lane-* >>"$TALLY_FG" 2>/dev/null

if [ -n "$BACKGROUND_PID" ]; then
    echo "=== waiting for the x86_64 build, sanitizer and fuzzing tiers"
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
