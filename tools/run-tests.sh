#!/bin/sh
# Installs, builds, and runs every test on a private Xvfb display, then runs
# each fuzzer for a bounded time. Any failure or fuzzer crash fails the run.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/setup.sh"
setup_for_tests

"$ROOT/tools/with-xvfb.sh" ctest --test-dir "$ROOT/build" --output-on-failure -j "$JOBS"

# Fuzzers need clang's libFuzzer, so they get a build of their own.
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVA_WERROR=ON -DMORVA_BUILD_TESTS=OFF -DMORVA_BUILD_BENCHMARKS=OFF -DMORVA_BUILD_FUZZERS=ON
cmake --build "$ROOT/build-fuzz" -j "$JOBS" --target morva_fuzzers
FUZZ_SECONDS=${MORVA_FUZZ_SECONDS:-30}
for fuzzer in "$ROOT"/build-fuzz/tools/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus="$ROOT/build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    cp "$ROOT/tools/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
    echo "morva: fuzzing $name for $FUZZ_SECONDS s"
    (cd "$ROOT/build-fuzz" && MORVA_MESSAGEBOX=stderr "$fuzzer" -max_total_time="$FUZZ_SECONDS" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus")
done
echo "morva: all tests passed"
