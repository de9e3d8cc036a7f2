# Sourced by the CPU and frame-rate benches: runs a program with the swap
# counter preloaded and measures its frame rate and CPU use. The caller sets
# COUNTER_LIB (the counter library) and SECONDS_EACH; this makes WORK, a
# scratch folder, and removes it, with the program still measured, on the
# way out. CPU is the process's user and system time (all its threads,
# Mesa's rendering threads included) over wall time, so 100 % is one core
# busy.
PID=
WORK=$(mktemp -d "${TMPDIR:-/tmp}/morva-bench.XXXXXX")
cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
TICKS=$(getconf CLK_TCK)

swaps() { od -An -t u8 -N 8 "$WORK/swaps" 2>/dev/null | tr -d ' ' || echo 0; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$PID/stat"; }  # utime + stime

# measure <label> <command...>: once it has swapped 20 times, counts its swaps
# and CPU time for SECONDS_EACH seconds, then stops it with SIGTERM; prints
# "label fps cpu%". The command must exec the program (env is fine), so that
# its process is the one measured.
measure() {
    label=$1
    shift
    rm -f "$WORK/swaps"
    LD_PRELOAD=$COUNTER_LIB MORVA_FRAME_COUNTER="$WORK/swaps" "$@" >/dev/null 2>"$WORK/program.err" &
    PID=$!
    i=0
    while [ "$(swaps)" = "" ] || [ "$(swaps)" -lt 20 ]; do
        i=$((i + 1)); [ $i -gt 300 ] && { cat "$WORK/program.err" >&2; exit 1; }
        sleep 0.1
    done
    s0=$(swaps); c0=$(cpu_ticks); t0=$(date +%s.%N)
    sleep "$SECONDS_EACH"
    s1=$(swaps); c1=$(cpu_ticks); t1=$(date +%s.%N)
    kill -TERM "$PID"; wait "$PID" 2>/dev/null || true; PID=
    awk -v l="$label" -v s="$((s1 - s0))" -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" \
        -v hz="$TICKS" 'BEGIN { w = t1 - t0; printf "%s %.1f %.0f\n", l, s / w, 100 * c / hz / w }'
}
