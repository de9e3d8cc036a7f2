#!/bin/sh
# Time from exec to the first buffer swap of the saver (`morva s`) and of
# xscreensaver's lavalite (-root), on the display in $DISPLAY (its target
# runs it under tools/with-xvfb.sh), in alternated rounds, with the median
# of each and their ratio. The swap's time is noted by the frame counter
# library preloaded into both (MORVA_FIRST_SWAP).
#   first_swap.sh <morva> <frame counter library> [rounds, 7] [lavalite]
set -eu
SAVER=$1
COUNTER_LIB=$2
ROUNDS=${3:-7}
LAVALITE=${4:-/usr/libexec/xscreensaver/lavalite}
[ -x "$LAVALITE" ] || { echo "first_swap.sh: $LAVALITE not found (package xscreensaver-gl)" >&2; exit 1; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/morva-first-swap.XXXXXX")
PID=
cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# first_swap <program and arguments...>: prints milliseconds from exec to the first swap
first_swap() {
    rm -f "$WORK/swap"
    start=$(date +%s%N)
    LD_PRELOAD=$COUNTER_LIB MORVA_FIRST_SWAP="$WORK/swap" MORVA_MESSAGEBOX=stderr "$@" \
        >/dev/null 2>&1 &
    PID=$!
    i=0
    while [ ! -s "$WORK/swap" ]; do
        i=$((i + 1)); [ $i -gt 2000 ] && { echo "first_swap.sh: no swap from $1" >&2; exit 1; }
        sleep 0.005
    done
    kill -TERM "$PID" 2>/dev/null; wait "$PID" 2>/dev/null || true; PID=
    awk -v s="$start" -v t="$(cat "$WORK/swap")" 'BEGIN { printf "%.1f\n", (t - s) / 1e6 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "first swap after exec, $ROUNDS alternated rounds, $(nproc) cores"
printf '%-6s %12s %12s\n' round "morva s ms" "lavalite ms"
for round in $(seq 1 "$ROUNDS"); do
    m=$(first_swap "$SAVER" s)
    l=$(first_swap "$LAVALITE" -root)
    printf '%-6s %12s %12s\n' "$round" "$m" "$l"
    echo "$m" >>"$WORK/morva"
    echo "$l" >>"$WORK/lavalite"
done
m=$(median <"$WORK/morva")
l=$(median <"$WORK/lavalite")
awk -v m="$m" -v l="$l" 'BEGIN { printf "medians: morva s %.1f ms, lavalite %.1f ms: %.2fx\n", m, l, m / l }'
