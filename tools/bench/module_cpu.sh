#!/bin/sh
# The xscreensaver module's CPU use and frame rate on -root of a private
# 1024x768 Xvfb (its target runs it under tools/with-xvfb.sh, which sets
# DISPLAY), at its default delay and at -delay 0, measured one after the
# other in the same run, with the ratios between them. CPU is the process's
# user and system time (all its threads, Mesa's rendering threads included)
# over wall time, so 100 % is one core busy.
#   module_cpu.sh <module> <frame counter library> [seconds per setting, 10]
set -eu
MODULE=$1
COUNTER_LIB=$2
SECONDS_EACH=${3:-10}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/morva-cpu.XXXXXX")
PID=
cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
unset XSCREENSAVER_WINDOW
TICKS=$(getconf CLK_TCK)

swaps() { od -An -t u8 -N 8 "$WORK/swaps" 2>/dev/null | tr -d ' ' || echo 0; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$PID/stat"; }  # utime + stime

# measure <label> <module options...>: prints "label fps cpu%"
measure() {
    label=$1
    shift
    rm -f "$WORK/swaps"
    LD_PRELOAD=$COUNTER_LIB MORVA_FRAME_COUNTER="$WORK/swaps" "$MODULE" -root "$@" \
        >/dev/null 2>"$WORK/module.err" &
    PID=$!
    i=0
    while [ "$(swaps)" = "" ] || [ "$(swaps)" -lt 20 ]; do
        i=$((i + 1)); [ $i -gt 300 ] && { cat "$WORK/module.err" >&2; exit 1; }
        sleep 0.1
    done
    s0=$(swaps); c0=$(cpu_ticks); t0=$(date +%s.%N)
    sleep "$SECONDS_EACH"
    s1=$(swaps); c1=$(cpu_ticks); t1=$(date +%s.%N)
    kill -TERM "$PID"; wait "$PID" 2>/dev/null || true; PID=
    awk -v l="$label" -v s="$((s1 - s0))" -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" \
        -v hz="$TICKS" 'BEGIN { w = t1 - t0; printf "%s %.1f %.0f\n", l, s / w, 100 * c / hz / w }'
}

echo "morva xscreensaver module, -root on 1024x768, $SECONDS_EACH s per setting, $(nproc) cores"
measure "default" >"$WORK/default"
measure "delay0" -delay 0 >"$WORK/delay0"
read -r _ fps_default cpu_default <"$WORK/default"
read -r _ fps_zero cpu_zero <"$WORK/delay0"
printf '%-22s %8s %8s\n' "setting" "fps" "CPU %"
printf '%-22s %8s %8s\n' "default (-delay 10000)" "$fps_default" "$cpu_default"
printf '%-22s %8s %8s\n' "-delay 0" "$fps_zero" "$cpu_zero"
awk -v a="$cpu_zero" -v b="$cpu_default" -v f="$fps_zero" -v g="$fps_default" \
    'BEGIN { printf "-delay 0 / default: %.2f x the CPU, %.2f x the frames\n", a / b, f / g }'
