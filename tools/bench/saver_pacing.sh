#!/bin/sh
# The stand-alone saver's frame rate and CPU use, full screen on a private
# 1024x768 Xvfb (its target runs it under tools/with-xvfb.sh, which sets
# DISPLAY), with its default pacing and with MORVA_MAX_FPS=0 (unpaced),
# measured in turn in the same run (three rounds each, the median kept),
# with the ratios between them. Xvfb's GL has no swap that waits, so the default paces by sleeping
# to the monitors' refresh rate: 60 Hz, since Xvfb's modes carry no timings.
# It says whether the default stays within one frame of that rate and the
# unpaced run is faster. CPU as in swap_rate.sh: 100 % is one core busy.
#   saver_pacing.sh <saver> <frame counter library> [seconds per round, 5]
set -eu
SAVER=$1
COUNTER_LIB=$2
SECONDS_EACH=${3:-5}
REFRESH_HZ=60
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
. "$BENCH_DIR/swap_rate.sh"
export MORVA_MESSAGEBOX=stderr

ROUNDS=3
echo "morva s, full screen on 1024x768 (one monitor), $ROUNDS rounds of $SECONDS_EACH s per setting, taken in turn, $(nproc) cores"
round=1
while [ $round -le $ROUNDS ]; do
    measure "default" env -u MORVA_MAX_FPS "$SAVER" s >>"$WORK/default"
    measure "unpaced" env MORVA_MAX_FPS=0 "$SAVER" s >>"$WORK/unpaced"
    round=$((round + 1))
done
# The median round of each setting, by frame rate: a machine whose load
# changes during the run moves both alike.
median() { sort -k2 -n "$1" | awk -v n="$ROUNDS" 'NR == int((n + 1) / 2) { print $2, $3 }'; }
read -r fps_default cpu_default <<EOF2
$(median "$WORK/default")
EOF2
read -r fps_zero cpu_zero <<EOF2
$(median "$WORK/unpaced")
EOF2
printf '%-24s %8s %8s   %s\n' "setting" "fps" "CPU %" "(each round: fps CPU%)"
printf '%-24s %8s %8s   %s\n' "default pacing" "$fps_default" "$cpu_default" "$(awk '{ printf "%s %s%%  ", $2, $3 }' "$WORK/default")"
printf '%-24s %8s %8s   %s\n' "MORVA_MAX_FPS=0" "$fps_zero" "$cpu_zero" "$(awk '{ printf "%s %s%%  ", $2, $3 }' "$WORK/unpaced")"
awk -v a="$cpu_zero" -v b="$cpu_default" -v f="$fps_zero" -v g="$fps_default" -v r="$REFRESH_HZ" 'BEGIN {
    printf "MORVA_MAX_FPS=0 / default: %.2f x the CPU, %.2f x the frames\n", a / b, f / g
    within = (g <= r + 1) ? "yes" : "NO"
    faster = (f > g) ? "yes" : "NO"
    printf "default within one frame of %d Hz: %s; unpaced faster: %s\n", r, within, faster
}'
