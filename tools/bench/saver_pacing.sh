#!/bin/sh
# The stand-alone saver's frame rate and CPU use, full screen on a private
# 1024x768 Xvfb (its target runs it under tools/with-xvfb.sh, which sets
# DISPLAY), with its default pacing and with MORVA_MAX_FPS=0 (unpaced),
# measured one after the other in the same run, with the ratios between
# them. Xvfb's GL has no swap that waits, so the default paces by sleeping
# to the monitors' refresh rate: 60 Hz, since Xvfb's modes carry no timings.
# It says whether the default stays within one frame of that rate and the
# unpaced run is faster. CPU is the process's user and system time (all its
# threads, Mesa's rendering threads included) over wall time, so 100 % is
# one core busy.
#   saver_pacing.sh <saver> <frame counter library> [seconds per setting, 10]
set -eu
SAVER=$1
COUNTER_LIB=$2
SECONDS_EACH=${3:-10}
REFRESH_HZ=60
WORK=$(mktemp -d "${TMPDIR:-/tmp}/morva-pacing.XXXXXX")
PID=
cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
TICKS=$(getconf CLK_TCK)

swaps() { od -An -t u8 -N 8 "$WORK/swaps" 2>/dev/null | tr -d ' ' || echo 0; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$PID/stat"; }  # utime + stime

# measure <label> <MORVA_MAX_FPS value, or "unset">: prints "label fps cpu%"
measure() {
    label=$1
    rm -f "$WORK/swaps"
    if [ "$2" = unset ]; then unset MORVA_MAX_FPS; else MORVA_MAX_FPS=$2; export MORVA_MAX_FPS; fi
    LD_PRELOAD=$COUNTER_LIB MORVA_FRAME_COUNTER="$WORK/swaps" MORVA_MESSAGEBOX=stderr \
        "$SAVER" s >/dev/null 2>"$WORK/saver.err" &
    PID=$!
    i=0
    while [ "$(swaps)" = "" ] || [ "$(swaps)" -lt 20 ]; do
        i=$((i + 1)); [ $i -gt 300 ] && { cat "$WORK/saver.err" >&2; exit 1; }
        sleep 0.1
    done
    s0=$(swaps); c0=$(cpu_ticks); t0=$(date +%s.%N)
    sleep "$SECONDS_EACH"
    s1=$(swaps); c1=$(cpu_ticks); t1=$(date +%s.%N)
    kill -TERM "$PID"; wait "$PID" 2>/dev/null || true; PID=
    awk -v l="$label" -v s="$((s1 - s0))" -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" \
        -v hz="$TICKS" 'BEGIN { w = t1 - t0; printf "%s %.1f %.0f\n", l, s / w, 100 * c / hz / w }'
}

echo "morva s, full screen on 1024x768 (one monitor), $SECONDS_EACH s per setting, $(nproc) cores"
measure "default" unset >"$WORK/default"
measure "unpaced" 0 >"$WORK/unpaced"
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
