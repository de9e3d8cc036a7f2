#!/bin/sh
# Each host of the saver against the peers, at 1024x768 and 1920x1080, in
# one run: the stand-alone saver (`morva s` on X11), the xscreensaver module
# on -root and, where sway is installed, the Wayland saver on a private
# headless sway; the peers are xscreensaver's lavalite and, when rss-glx is
# installed, its helios, on X11.
#
# Per size, two tables, each from rounds in which the programs take turns
# (a change of load moves every program alike; the medians are printed):
#   frame rates unpaced: the stand-alone saver with MORVA_MAX_FPS=0, the
#     module and lavalite with -delay 0, helios with --maxfps 10000 --vsync 0
#     (on Xvfb its swap-interval request fails); the Wayland saver is paced
#     by the compositor's frame callbacks and has no unpaced rate;
#   CPU per displayed frame at each host's default pacing (the stand-alone
#     saver at the monitors' rate, the module at its default delay, the
#     Wayland saver at the compositor's pace), beside lavalite asked for the
#     same rate (its -delay is the frame period less its own unpaced frame
#     time); also per pixel, which compares hosts on screens of one size.
# The swaps are counted by the frame counter library preloaded into every
# program (glXSwapBuffers and eglSwapBuffers alike); CPU is the process's
# user and system time, all threads (Mesa's rendering threads included).
# Each line names its host. The load average is printed beside each size,
# for the record: on a shared machine the ratios are what to read.
#   hosts.sh <morva> <morva-xscreensaver> <frame counter library> [rounds, 5] [seconds, 3]
set -eu
SAVER=$1
MODULE=$2
COUNTER_LIB=$3
ROUNDS=${4:-5}
SECONDS_EACH=${5:-3}
HACKS=/usr/libexec/xscreensaver
LAVALITE=$HACKS/lavalite
HELIOS=$HACKS/helios
[ -x "$LAVALITE" ] || { echo "hosts.sh: $LAVALITE not found (package xscreensaver-gl)" >&2; exit 1; }
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
. "$BENCH_DIR/swap_rate.sh"  # measure, WORK and its clean-up
XVFB=
SWAY=
RUNTIME=
stop_servers() {
    [ -n "$XVFB" ] && { kill "$XVFB" 2>/dev/null; wait "$XVFB" 2>/dev/null || true; }
    [ -n "$SWAY" ] && { kill "$SWAY" 2>/dev/null; wait "$SWAY" 2>/dev/null || true; }
    [ -n "$RUNTIME" ] && rm -rf "$RUNTIME"
    XVFB= SWAY= RUNTIME=
}
trap 'stop_servers; cleanup' EXIT
unset XSCREENSAVER_WINDOW MORVA_MAX_FPS MORVA_TRAILS
export MORVA_MESSAGEBOX=stderr

start_xvfb() {
    rm -f "$WORK/display"
    mkfifo "$WORK/display"
    Xvfb -displayfd 3 -screen 0 "$1"x24 -nolisten tcp -noreset 3>"$WORK/display" >/dev/null 2>&1 &
    XVFB=$!
    DISPLAY=":$(head -n 1 <"$WORK/display")"
    export DISPLAY
}

# A headless sway with one output of the size; sway refuses root, so as
# root it runs as nobody in a runtime folder of its own (as the tests run
# it). Sets WL to its socket, or leaves it empty when there is no sway.
start_sway() {
    WL=
    command -v sway >/dev/null 2>&1 || return 0
    RUNTIME=$(mktemp -d /tmp/morva-bench-sway.XXXXXX)
    echo "output HEADLESS-1 resolution $1 position 0 0" >"$RUNTIME/config"
    as_user=
    if [ "$(id -u)" -eq 0 ]; then
        chown -R nobody:nogroup "$RUNTIME"
        as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    fi
    chmod 0700 "$RUNTIME"
    env -i PATH=/usr/bin:/bin HOME="$RUNTIME" XDG_RUNTIME_DIR="$RUNTIME" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
        $as_user sway -c "$RUNTIME/config" >"$RUNTIME/log" 2>&1 &
    SWAY=$!
    for _ in $(seq 100); do
        socket=$(ls "$RUNTIME" | grep -x 'wayland-[0-9]*' | head -n 1 || true)
        [ -n "$socket" ] && { WL="$RUNTIME/$socket"; sleep 1; return 0; }
        sleep 0.1
    done
    echo "hosts.sh: headless sway did not start; the Wayland saver is left out" >&2
}

# measure needs the program's own process (env execs it), so no functions.
X11="env -u WAYLAND_DISPLAY MORVA_PLATFORM=x11"

# run <file> <label> <command...>: one measurement appended to the file.
run() {
    file=$1
    shift
    measure "$@" >>"$WORK/$file"
}

# median <file> <column>: of the rounds' lines.
median() {
    awk -v c="$2" '{ print $c }' "$WORK/$1" | sort -n |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# cpu_ms <file>: median CPU per displayed frame, in ms, of the rounds.
cpu_ms() {
    [ -s "$WORK/$1" ] || { echo -; return; }
    awk '{ printf "%.3f\n", ($2 > 0) ? $3 * 10 / $2 : 0 }' "$WORK/$1" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# round_ratio <file a> <file b> <column>: the median of the rounds' own
# ratios a/b, each round's two taken minutes apart at most, so a load that
# changes between rounds moves both sides of each ratio alike.
round_ratio() {
    [ -s "$WORK/$1" ] && [ -s "$WORK/$2" ] || { echo -; return; }
    paste -d' ' "$WORK/$1" "$WORK/$2" | awk -v c="$3" -v n="$(awk 'END { print NF }' "$WORK/$1")" '
        { a = $c; b = $(n + c); if (b > 0) printf "%.4f\n", a / b }' | sort -n |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else printf "%.2fx\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# cpu_round_ratio <file a> <file b>: the same for the Wayland saver's CPU per frame over
# the stand-alone saver's (same size, so per pixel alike).
cpu_round_ratio() {
    [ -s "$WORK/$1" ] && [ -s "$WORK/$2" ] || { echo -; return; }
    paste -d' ' "$WORK/$1" "$WORK/$2" | awk '
        { a = ($2 > 0) ? $3 / $2 : 0; b = ($5 > 0) ? $6 / $5 : 0; if (b > 0) printf "%.4f\n", a / b }' | sort -n |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else printf "%.2fx\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2fx\n", a / b }'; }

# lavalite's -delay for a rate: the frame period less its own frame time.
lavalite_delay() {
    awk -v r="$1" -v f="$2" 'BEGIN { d = 1e6 / r - 1e6 / f; printf "%d\n", (d > 0) ? d : 0 }'
}

echo "each host against the peers: $ROUNDS alternated rounds of $SECONDS_EACH s, medians; $(nproc) cores"
[ -x "$HELIOS" ] || echo "(helios, from rss-glx, is not installed: its column stays empty)"
for size in 1024x768 1920x1080; do
    pixels=$(echo "$size" | awk -Fx '{ print $1 * $2 }')
    start_xvfb "$size"
    start_sway "$size"
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    for f in saver module lavalite helios; do : >"$WORK/u_$f"; done
    for f in saver module wayland lavalite_saver lavalite_module lavalite_wayland; do : >"$WORK/p_$f"; done
    round=1
    while [ "$round" -le "$ROUNDS" ]; do
        run u_saver saver $X11 MORVA_MAX_FPS=0 "$SAVER" s
        run u_module module "$MODULE" -root -delay 0
        run u_lavalite lavalite "$LAVALITE" -root -delay 0
        [ -x "$HELIOS" ] && run u_helios helios "$HELIOS" --root --maxfps 10000 --vsync 0
        run p_saver saver $X11 "$SAVER" s
        run p_module module "$MODULE" -root
        [ -n "$WL" ] && run p_wayland wayland env WAYLAND_DISPLAY="$WL" MORVA_PLATFORM=wayland "$SAVER" s
        round=$((round + 1))
    done
    # lavalite at each host's paced rate, in rounds of their own.
    lava=$(median u_lavalite 2)
    round=1
    while [ "$round" -le "$ROUNDS" ]; do
        for host in saver module wayland; do
            [ -s "$WORK/p_$host" ] || continue
            delay=$(lavalite_delay "$(median "p_$host" 2)" "$lava")
            run "p_lavalite_$host" lavalite "$LAVALITE" -root -delay "$delay"
        done
        round=$((round + 1))
    done
    stop_servers

    saver_u=$(median u_saver 2); module_u=$(median u_module 2); helios_u=$(median u_helios 2)
    echo
    echo "$size ($pixels pixels), load average $load_before at its start"
    printf '  %-34s %9s %12s %12s %14s\n' "unpaced" "fps" "/ lavalite" "/ helios" "/ stand-alone"
    printf '  %-34s %9s %12s %12s %14s\n' "stand-alone saver (morva s, X11)" "$saver_u" \
        "$(ratio "$saver_u" "$lava")" "$(ratio "$saver_u" "$helios_u")" "1.00x"
    printf '  %-34s %9s %12s %12s %14s\n' "module (-root -delay 0)" "$module_u" \
        "$(ratio "$module_u" "$lava")" "$(ratio "$module_u" "$helios_u")" "$(ratio "$module_u" "$saver_u")"
    printf '  %-34s %9s\n' "lavalite (-root -delay 0)" "$lava"
    printf '  %-34s %9s\n' "helios (--root --maxfps 10000)" "$helios_u"
    printf '  %-34s %9s %14s %14s %10s %14s\n' "default pacing" "fps" "CPU ms/frame" "ns/frame/px" \
        "lavalite" "lavalite ms/f"
    for host in saver module wayland; do
        [ -s "$WORK/p_$host" ] || continue
        case $host in
        saver) name="stand-alone saver (morva s, X11)" ;;
        module) name="module (-root, default delay)" ;;
        wayland) name="Wayland saver (morva s, sway)" ;;
        esac
        ms=$(cpu_ms "p_$host")
        printf '  %-34s %9s %14s %14s %10s %14s\n' "$name" "$(median "p_$host" 2)" "$ms" \
            "$(awk -v m="$ms" -v p="$pixels" 'BEGIN { printf "%.2f", m * 1e6 / p }')" \
            "$(median "p_lavalite_$host" 2)" "$(cpu_ms "p_lavalite_$host")"
    done
    echo "  targets: module / stand-alone unpaced $(ratio "$module_u" "$saver_u") of the medians," \
        "$(round_ratio u_module u_saver 2) the median of the rounds' ratios (at least 0.95x);"
    echo "           Wayland / stand-alone CPU per frame per pixel $(ratio "$(cpu_ms p_wayland)" "$(cpu_ms p_saver)")" \
        "of the medians, $(cpu_round_ratio p_wayland p_saver) the median of the rounds' ratios (at most 1.10x)"
    echo "  load average at its end: $(cut -d' ' -f1-3 /proc/loadavg)"
done
