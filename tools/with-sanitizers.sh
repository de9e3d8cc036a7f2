#!/bin/sh
# with-sanitizers.sh <command...>: runs the command (a test run of the
# MORVA_SANITIZE build, say) with the sanitizers set up to fail on the first
# report, LeakSanitizer on.
#
# Mesa loads its GL driver when a program first talks GLX and unloads it
# when the display closes. Whatever the driver still holds then in its own
# caches is left behind in memory nothing loaded points to any more, and
# LeakSanitizer, which looks only at exit, would report it from an unknown
# module. Preloading the driver keeps it mapped for the whole process, so
# those blocks stay reachable through the driver's globals and only true
# leaks are reported. The one suppression (tools/lsan-suppressions.txt) is
# Mesa's GLX set-up cut short by a broken connection. LeakSanitizer would
# list the suppressions it used on standard error at exit, where tests that
# read the saver's last words would take it for the saver's own: it does not.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)

driver=
for dir in $(echo "${LIBGL_DRIVERS_PATH:-}" | tr : " ") /usr/lib/*/dri /usr/lib/dri; do
    if [ -f "$dir/swrast_dri.so" ]; then
        driver="$dir/swrast_dri.so"
        break
    fi
done
[ -n "$driver" ] || { echo "with-sanitizers.sh: Mesa's swrast_dri.so not found" >&2; exit 1; }

export LD_PRELOAD="$driver${LD_PRELOAD:+:$LD_PRELOAD}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$HERE/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
exec "$@"
