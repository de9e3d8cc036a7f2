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

# first_swap <program and arguments...>: prints milliseconds from exec to the
# first swap, and the swapping thread's CPU milliseconds until then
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
    awk -v s="$start" '{ printf "%.1f %.1f\n", ($1 - s) / 1e6, $2 / 1e6 }' "$WORK/swap"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "first swap after exec, $ROUNDS alternated rounds, $(nproc) cores"
printf '%-6s %12s %12s %16s %16s\n' round "morva s ms" "lavalite ms" "morva s cpu ms" "lavalite cpu ms"
for round in $(seq 1 "$ROUNDS"); do
    set -- $(first_swap "$SAVER" s)
    m=$1 mc=$2
    set -- $(first_swap "$LAVALITE" -root)
    l=$1 lc=$2
    printf '%-6s %12s %12s %16s %16s\n' "$round" "$m" "$l" "$mc" "$lc"
    echo "$m" >>"$WORK/morva"
    echo "$l" >>"$WORK/lavalite"
    echo "$mc" >>"$WORK/morva-cpu"
    echo "$lc" >>"$WORK/lavalite-cpu"
done
m=$(median <"$WORK/morva")
l=$(median <"$WORK/lavalite")
mc=$(median <"$WORK/morva-cpu")
lc=$(median <"$WORK/lavalite-cpu")
awk -v m="$m" -v l="$l" 'BEGIN { printf "medians: morva s %.1f ms, lavalite %.1f ms: %.2fx\n", m, l, m / l }'
awk -v m="$mc" -v l="$lc" \
    'BEGIN { printf "drawing-thread CPU to the first swap, medians: morva s %.1f ms, lavalite %.1f ms\n", m, l }'
