#!/bin/bash
# Builds the libFuzzer harnesses (fuzz/*.cpp, clang with ASan+UBSan) and runs
# them.
#   bash scripts/fuzz.sh [--quick] [SECONDS] [HARNESS...]
# Without --quick each harness runs SECONDS (default 300) at low priority
# (nice KDX_FUZZ_NICE, default 19),
# keeping what it learns in build/fuzz-corpus/<harness> (the seeds in
# fuzz/corpus/<harness> are read, never written); a crash leaves its input in
# build/fuzz-artifacts/. Keep a crashing input by copying it into
# fuzz/corpus/<harness>/ once it is fixed.
# A unit slower than KDX_FUZZ_TIMEOUT seconds (default 60: generous, for a
# loaded machine) counts as a hang.
# --quick is the regression tier of scripts/test.sh: every seed, then a few
# seconds of search per harness, printing "fuzz: N passed, M failed".
# A new harness is one file, fuzz/<name>.cpp, with seeds in fuzz/corpus/<name>/.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KDX_BUILD_DIR:-$ROOT/build}
DIR="$BUILD/fuzz"
JOBS=${KDX_JOBS:-$(nproc)}

QUICK=0
if [ "${1:-}" = --quick ]; then QUICK=1; shift; fi
SECONDS_EACH=${1:-300}
[ $# -gt 0 ] && shift
[ $QUICK = 1 ] && SECONDS_EACH=${KDX_FUZZ_SECONDS:-4}

# clang warns about things g++ does not; the three real builds hold the
# warnings-are-errors line, this one only has to build.
CXX_CLANG=$(command -v clang++-14 || command -v clang++)
[ -f "$DIR/build.ninja" ] || cmake -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" -DCMAKE_CXX_COMPILER="$CXX_CLANG" -DCMAKE_C_COMPILER="${CXX_CLANG/++/}" \
    -DKDX_WERROR=OFF -DKDX_SANITIZE=fuzzer >"$BUILD/fuzz-configure.log" 2>&1 || { tail -20 "$BUILD/fuzz-configure.log"; echo "fuzz: 0 passed, 1 failed"; exit 1; }
if ! cmake --build "$DIR" -j "$JOBS" --target fuzzers >"$BUILD/fuzz-build.log" 2>&1; then
    tail -30 "$BUILD/fuzz-build.log"
    echo "fuzz: 0 passed, 1 failed"
    exit 1
fi

HARNESSES=("$@")
if [ ${#HARNESSES[@]} -eq 0 ]; then
    for source in "$ROOT"/fuzz/*.cpp; do HARNESSES+=("$(basename "$source" .cpp)"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$BUILD/fuzz-artifacts"
PASSED=0
FAILED=0
for name in "${HARNESSES[@]}"; do
    exe="$DIR/fuzz_$name"
    seeds="$ROOT/fuzz/corpus/$name"
    mkdir -p "$seeds"
    seed=()
    if [ $QUICK = 1 ]; then
        # New finds go to a scratch folder so the run leaves no trace; a fixed
        # seed makes the regression tier take the same first steps every run.
        work=$(mktemp -d)
        nice=()
        seed=(-seed="${KDX_FUZZ_SEED:-1}")
    else
        work="$BUILD/fuzz-corpus/$name"
        mkdir -p "$work"
        nice=(nice -n "${KDX_FUZZ_NICE:-19}")
    fi
    log="$BUILD/fuzz-$name.log"
    "${nice[@]}" "$exe" "${seed[@]}" -max_total_time="$SECONDS_EACH" -timeout="${KDX_FUZZ_TIMEOUT:-60}" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$BUILD/fuzz-artifacts/$name-" "$work" "$seeds" >"$log" 2>&1
    rc=$?
    [ $QUICK = 1 ] && rm -rf "$work"
    runs=$(grep -E "^stat::number_of_executed_units" "$log" | awk '{print $2}')
    if [ $rc -eq 0 ]; then
        PASSED=$((PASSED + 1))
        echo "fuzz $name: ok (${runs:-?} runs in ${SECONDS_EACH}s)"
    else
        FAILED=$((FAILED + 1))
        echo "fuzz $name: FAILED (exit $rc), log $log"
        grep -E "ERROR|runtime error|harness check|SUMMARY|Test unit written" "$log" | head -8
    fi
done
echo "fuzz: $PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
