#!/bin/sh
# Installs, builds, and runs every test on a private Xvfb display twice: in
# the gcc build, then in a clang build with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, which also holds the
# fuzzers; then the worker threads' tests under ThreadSanitizer, and the
# Windows build's tests under Wine (morva.scr, its installer and the
# libraries' suites, cross-built: tools/build-windows.sh); then runs each
# fuzzer for a bounded time. Each test run has a
# temporary folder of its own that must be empty afterwards. Any failure,
# sanitizer report or fuzzer crash fails the run.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/setup.sh"
setup_for_tests

SUITE_TMP=
trap '[ -z "$SUITE_TMP" ] || rm -rf "$SUITE_TMP"' EXIT INT TERM

# run_suite <build dir> [wrapper...]: the whole ctest suite of a build.
run_suite() {
    build=$1
    shift
    SUITE_TMP=$(mktemp -d "${TMPDIR:-/tmp}/morva-suite.XXXXXX")
    TMPDIR=$SUITE_TMP "$ROOT/tools/with-xvfb.sh" "$@" \
        ctest --test-dir "$build" --output-on-failure -j "$JOBS" ${CTEST_SELECTION:-}
    if [ -n "$(ls -A "$SUITE_TMP")" ]; then
        echo "morva: the tests of $build left this in their temporary folder:" >&2
        ls -lA "$SUITE_TMP" >&2
        exit 1
    fi
    rmdir "$SUITE_TMP"
    SUITE_TMP=
}

echo "morva: tests of the gcc build"
run_suite "$ROOT/build"

# libFuzzer needs clang; the fuzzers share this build with the sanitized tests.
echo "morva: tests of the sanitized clang build"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVA_WERROR=ON -DMORVA_SANITIZE=ON -DMORVA_BUILD_FUZZERS=ON
cmake --build "$ROOT/build-sanitize" -j "$JOBS"
run_suite "$ROOT/build-sanitize" "$ROOT/tools/with-sanitizers.sh"

echo "morva: the worker threads' tests under ThreadSanitizer"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVA_WERROR=ON -DMORVA_THREAD_SANITIZE=ON -DMORVA_BUILD_BENCHMARKS=OFF
cmake --build "$ROOT/build-tsan" -j "$JOBS" --target morva_thread_tests
# The suppressions hide the reports of Mesa's uninstrumented software driver
# only (the file says why); tests/tools checks that they hide nothing of ours.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions='$ROOT/tools/tsan-suppressions.txt'"
CTEST_SELECTION="-L threads"
run_suite "$ROOT/build-tsan"
CTEST_SELECTION=

# morva.scr and its installer, cross-built; the libraries' suites and the
# saver's and installer's scenarios under Wine, in a fresh prefix.
echo "morva: the Windows build and its tests under Wine"
"$ROOT/tools/build-windows.sh" "$ROOT/build-windows"
run_suite "$ROOT/build-windows/tree" "$ROOT/tools/with-wine.sh"

FUZZ_SECONDS=${MORVA_FUZZ_SECONDS:-30}
for fuzzer in "$ROOT"/build-sanitize/tools/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus="$ROOT/build-sanitize/corpus/$name"
    mkdir -p "$corpus"
    cp "$ROOT/tools/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
    echo "morva: fuzzing $name for $FUZZ_SECONDS s"
    (cd "$ROOT/build-sanitize" && MORVA_MESSAGEBOX=stderr "$fuzzer" -max_total_time="$FUZZ_SECONDS" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus")
done
echo "morva: all tests passed"
