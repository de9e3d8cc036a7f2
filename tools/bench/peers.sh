#!/bin/sh
# Frame rates of the saver's xscreensaver module against two peers, each
# drawing unpaced into the root window of a private Xvfb at three sizes:
# xscreensaver's lavalite (-delay 0) and, when rss-glx is installed, its
# helios (--maxfps 10000 --vsync 0: on Xvfb its swap-interval request
# fails). Per size the programs take turns, round after round; printed are
# the median frame rates and the module's ratio to each.
# The swaps are counted by the frame counter library preloaded into all of
# them.
#   peers.sh <morva-xscreensaver> <frame counter library> [rounds, 3] [seconds, 3]
set -eu
MODULE=$1
COUNTER_LIB=$2
ROUNDS=${3:-3}
SECONDS_EACH=${4:-3}
HACKS=/usr/libexec/xscreensaver
[ -x "$HACKS/lavalite" ] || { echo "peers.sh: $HACKS/lavalite not found (package xscreensaver-gl)" >&2; exit 1; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/morva-peers.XXXXXX")
PID=
XVFB=
cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null
    [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
unset XSCREENSAVER_WINDOW

start_server() {
    rm -f "$WORK/display"
    mkfifo "$WORK/display"
    Xvfb -displayfd 3 -screen 0 "$1"x24 -nolisten tcp -noreset 3>"$WORK/display" >/dev/null 2>&1 &
    XVFB=$!
    DISPLAY=":$(head -n 1 <"$WORK/display")"
    export DISPLAY
}

swaps() { od -An -t u8 -N 8 "$WORK/swaps" 2>/dev/null | tr -d ' ' || echo 0; }

# fps <program and arguments...>: frames per second after its first 10 swaps
fps() {
    rm -f "$WORK/swaps"
    LD_PRELOAD=$COUNTER_LIB MORVA_FRAME_COUNTER="$WORK/swaps" "$@" >/dev/null 2>&1 &
    PID=$!
    i=0
    while [ "$(swaps)" = "" ] || [ "$(swaps)" -lt 10 ]; do
        i=$((i + 1)); [ $i -gt 300 ] && { echo "peers.sh: no frames from $1" >&2; exit 1; }
        sleep 0.1
    done
    s0=$(swaps); t0=$(date +%s.%N)
    sleep "$SECONDS_EACH"
    s1=$(swaps); t1=$(date +%s.%N)
    kill -TERM "$PID" 2>/dev/null; wait "$PID" 2>/dev/null || true; PID=
    awk -v s="$((s1 - s0))" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f\n", s / (t1 - t0) }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "frames per second, unpaced on -root, $ROUNDS alternated rounds of $SECONDS_EACH s, $(nproc) cores"
printf '%-10s %10s %10s %10s %16s %16s\n' size morva lavalite helios "morva/lavalite" "morva/helios"
for size in 640x480 1024x768 1920x1080; do
    start_server "$size"
    : >"$WORK/m"; : >"$WORK/l"; : >"$WORK/h"
    for round in $(seq 1 "$ROUNDS"); do
        fps "$MODULE" -root -delay 0 >>"$WORK/m"
        fps "$HACKS/lavalite" -root -delay 0 >>"$WORK/l"
        if [ -x "$HACKS/helios" ]; then fps "$HACKS/helios" --root --maxfps 10000 --vsync 0 >>"$WORK/h"; fi
    done
    kill "$XVFB" 2>/dev/null; wait "$XVFB" 2>/dev/null || true; XVFB=
    m=$(median <"$WORK/m"); l=$(median <"$WORK/l"); h=$( [ -s "$WORK/h" ] && median <"$WORK/h" || echo -)
    awk -v s="$size" -v m="$m" -v l="$l" -v h="$h" 'BEGIN {
        printf "%-10s %10s %10s %10s %15.2fx %16s\n", s, m, l, h, m / l, (h == "-") ? "-" : sprintf("%.2fx", m / h) }'
done
