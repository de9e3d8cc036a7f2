#!/bin/sh
# The Windows saver under Wine against the native X11 saver, full screen on
# the same 1024x768 Xvfb: frames a second and CPU, unpaced (MORVA_MAX_FPS=0,
# what the GL can do) and with the default pacing, in alternated rounds (the
# median round of each kept), with the ratio Wine / native. Frames are
# counted alike for both as the images Mesa puts on the X server (see
# frame_counter_preload.cpp: Wine's GL is out of a preload's reach).
# Run it in a Wine prefix on a private display, from the project root:
#   tools/with-xvfb.sh tools/with-wine.sh sh tools/bench/wine_frame_rate.sh \
#       build/morva build-windows/morva.scr build/tools/bench/libmorva_frame_counter.so [seconds, 5]
# The native saver takes the scene of its build tree; the Windows one a copy
# of that scene in the prefix's Windows directory.
set -eu
NATIVE=$1
SCR=$2
COUNTER_LIB=$3
SECONDS_EACH=${4:-5}
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
. "$BENCH_DIR/swap_rate.sh"
export MORVA_MESSAGEBOX=stderr MORVA_COUNT_IMAGE_PUTS=1
[ -n "${MORVA_WINDOWS_DIR_UNIX:-}" ] || { echo "wine_frame_rate.sh: run it under tools/with-wine.sh" >&2; exit 1; }
native_windows_dir=$(dirname "$NATIVE")/$(cat "$(dirname "$NATIVE")/morva-build-tree")
cp -r "$native_windows_dir/###morva!_data###" "$MORVA_WINDOWS_DIR_UNIX/"
cp "$SCR" "$MORVA_WINDOWS_DIR_UNIX/morva.scr"

ROUNDS=3
echo "morva s and morva.scr /s under Wine, full screen on 1024x768, $ROUNDS alternated rounds of $SECONDS_EACH s, $(nproc) cores"
for pacing in unpaced default; do
    if [ $pacing = unpaced ]; then set -- env MORVA_MAX_FPS=0; else set -- env -u MORVA_MAX_FPS; fi
    round=1
    while [ $round -le $ROUNDS ]; do
        measure native "$@" "$NATIVE" s >>"$WORK/native-$pacing"
        measure wine "$@" wine "$MORVA_WINDOWS_DIR_UNIX/morva.scr" /s >>"$WORK/wine-$pacing"
        round=$((round + 1))
    done
done
median() { sort -k2 -n "$1" | awk -v n="$ROUNDS" 'NR == int((n + 1) / 2) { print $2, $3 }'; }
printf '%-10s %-8s %8s %8s   %s\n' "pacing" "saver" "fps" "CPU %" "(each round: fps CPU%)"
for pacing in unpaced default; do
    for saver in native wine; do
        read -r fps cpu <<EOF
$(median "$WORK/$saver-$pacing")
EOF
        eval "fps_$saver=$fps"
        printf '%-10s %-8s %8s %8s   %s\n' "$pacing" "$saver" "$fps" "$cpu" \
            "$(awk '{ printf "%s %s%%  ", $2, $3 }' "$WORK/$saver-$pacing")"
    done
    awk -v w="$fps_wine" -v n="$fps_native" -v p="$pacing" 'BEGIN { printf "%s: Wine / native = %.2f x the frame rate\n", p, w / n }'
done
