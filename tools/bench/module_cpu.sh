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
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
. "$BENCH_DIR/swap_rate.sh"
unset XSCREENSAVER_WINDOW

echo "morva xscreensaver module, -root on 1024x768, $SECONDS_EACH s per setting, $(nproc) cores"
measure "default" "$MODULE" -root >"$WORK/default"
measure "delay0" "$MODULE" -root -delay 0 >"$WORK/delay0"
read -r _ fps_default cpu_default <"$WORK/default"
read -r _ fps_zero cpu_zero <"$WORK/delay0"
printf '%-22s %8s %8s\n' "setting" "fps" "CPU %"
printf '%-22s %8s %8s\n' "default (-delay 10000)" "$fps_default" "$cpu_default"
printf '%-22s %8s %8s\n' "-delay 0" "$fps_zero" "$cpu_zero"
awk -v a="$cpu_zero" -v b="$cpu_default" -v f="$fps_zero" -v g="$fps_default" \
    'BEGIN { printf "-delay 0 / default: %.2f x the CPU, %.2f x the frames\n", a / b, f / g }'
