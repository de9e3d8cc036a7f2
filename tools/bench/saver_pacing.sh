#!/bin/sh
# The stand-alone saver's frame rate and CPU use, full screen on a private
# 1024x768 Xvfb (its target runs it under tools/with-xvfb.sh, which sets
# DISPLAY), with its default pacing and with MORVA_MAX_FPS=0 (unpaced),
# measured one after the other in the same run, with the ratios between
# them. Xvfb's GL has no swap that waits, so the default paces by sleeping
# to the monitors' refresh rate: 60 Hz, since Xvfb's modes carry no timings.
# It says whether the default stays within one frame of that rate and the
# unpaced run is faster. CPU as in swap_rate.sh: 100 % is one core busy.
#   saver_pacing.sh <saver> <frame counter library> [seconds per setting, 10]
set -eu
SAVER=$1
COUNTER_LIB=$2
SECONDS_EACH=${3:-10}
REFRESH_HZ=60
WORK=$(mktemp -d "${TMPDIR:-/tmp}/morva-pacing.XXXXXX")
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
. "$BENCH_DIR/swap_rate.sh"
cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
export MORVA_MESSAGEBOX=stderr

echo "morva s, full screen on 1024x768 (one monitor), $SECONDS_EACH s per setting, $(nproc) cores"
measure "default" env -u MORVA_MAX_FPS "$SAVER" s >"$WORK/default"
measure "unpaced" env MORVA_MAX_FPS=0 "$SAVER" s >"$WORK/unpaced"
read -r _ fps_default cpu_default <"$WORK/default"
read -r _ fps_zero cpu_zero <"$WORK/unpaced"
printf '%-24s %8s %8s\n' "setting" "fps" "CPU %"
printf '%-24s %8s %8s\n' "default pacing" "$fps_default" "$cpu_default"
printf '%-24s %8s %8s\n' "MORVA_MAX_FPS=0" "$fps_zero" "$cpu_zero"
awk -v a="$cpu_zero" -v b="$cpu_default" -v f="$fps_zero" -v g="$fps_default" -v r="$REFRESH_HZ" 'BEGIN {
    printf "MORVA_MAX_FPS=0 / default: %.2f x the CPU, %.2f x the frames\n", a / b, f / g
    within = (g <= r + 1) ? "yes" : "NO"
    faster = (f > g) ? "yes" : "NO"
    printf "default within one frame of %d Hz: %s; unpaced faster: %s\n", r, within, faster
}'
