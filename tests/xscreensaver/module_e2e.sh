#!/bin/sh
# End-to-end runs of the xscreensaver module on the X display in $DISPLAY,
# in windows made by host_test_window the way a host makes them.
#   module_e2e.sh <module> <host_test_window> given-window
#       drawn into a window given by id, clicks, keys and mouse travel over
#       it change nothing, the view follows a resize, SIGTERM ends it at
#       once, by that signal (a few seconds allowed for a loaded runner);
#   ... window-destroyed   the host destroys the window: exit 0;
#   ... keeping-child      a window on the screen's default visual, whose
#                          swaps keep nothing: the module draws in a child
#                          of its own over all of it, with the kept scheme,
#                          following its size, and takes the child away when
#                          SIGTERM ends it; with -fps (copy scheme anyway)
#                          no child is made;
#   ... root               -root draws on the root window (through a child
#                          that keeps its back buffer, taken away again);
#                          SIGINT ends it;
#   ... environment        XSCREENSAVER_WINDOW wins over -root;
#   ... missing-scene      the load log on standard output, the message on
#                          standard error, no dialog, exit 1;
#   ... gl-error           a texture the GL refuses on upload: the GL error
#                          line alone on standard error, exit 255 (-1);
#   ... input-only         an InputOnly window: one line saying so, exit 1;
#   ... slow-destroyed     -delay 10000000 (ten seconds a frame): the host
#                          destroys the window between two frames, and the
#                          module ends at once, not at the next frame;
#   ... huge-geometry      -geometry beyond X (65537x100, 99999x99999) or
#                          beyond the GL (32767x32767): a line saying so and
#                          a failure status, never a signal.
set -u
MODULE=$1
HOST_WINDOW=$2
CASE=$3
WORK=$(mktemp -d "${TMPDIR:-/tmp}"/morva-module-XXXXXX)
HOST_PID=
MODULE_PID=
cleanup() {
    [ -n "$MODULE_PID" ] && kill "$MODULE_PID" 2>/dev/null
    [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
unset XSCREENSAVER_WINDOW MORVA_WINDOWS_DIR

fail() {
    echo "FAIL: $*" >&2
    for f in "$WORK"/module.out "$WORK"/module.err; do
        [ -s "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }
    done
    exit 1
}

. "$(dirname "$0")/host_window.sh"

start_module() {
    "$MODULE" "$@" >"$WORK/module.out" 2>"$WORK/module.err" &
    MODULE_PID=$!
}

# Frames come slowly on a software GL; wait until the scene is up and drawn.
let_it_draw() {
    sleep "$1"
    if ! kill -0 "$MODULE_PID" 2>/dev/null; then
        STATUS=0
        wait "$MODULE_PID" || STATUS=$?
        MODULE_PID=
        fail "the module ended on its own, with status $STATUS"
    fi
}

# ends_within <tenths of a second>: waits for the module; sets STATUS.
ends_within() {
    i=0
    while kill -0 "$MODULE_PID" 2>/dev/null; do
        i=$((i + 1)); [ $i -gt "$1" ] && fail "the module did not end within $(($1 / 10)) s"
        sleep 0.1
    done
    STATUS=0
    wait "$MODULE_PID" || STATUS=$?
    MODULE_PID=
}

# shot <window> <file> [crop geometry]: prints "mean spread colours" of the
# (cropped) screenshot, grey levels 0..1.
shot() {
    import -window "$1" "$2" || fail "no screenshot of $1"
    if [ $# -gt 2 ]; then
        convert "$2" -crop "$3" +repage -format "%[fx:mean] %[fx:standard_deviation] %k" info:
    else
        convert "$2" -format "%[fx:mean] %[fx:standard_deviation] %k" info:
    fi
}

above() { awk -v v="$1" -v t="$2" 'BEGIN { exit !(v > t) }'; }

# The shared server keeps what earlier tests drew on its root window (it
# never resets), so a case that judges the root starts from a black one.
clear_root() { xsetroot -solid black || fail "cannot clear the root window"; }

expect_scene() {  # <what> <mean> <spread> <colours> <least colours>
    echo "$1: mean $2, spread $3, $4 colours"
    above "$2" 0.02 || fail "$1 is black"
    above "$3" 0.01 || fail "$1 is flat"
    [ "$4" -gt "$5" ] || fail "$1 shows too few colours for the caustic texture"
}

# follows_growth_then_ends_by_sigterm: the host's window grows to 640x480
# and its top right quarter shows the scene (GL's viewport is anchored at
# the bottom left: had it stayed 320x240, that quarter would stay black);
# SIGTERM then ends the module by that signal, with no X error said, and
# the host's window is left to the host.
follows_growth_then_ends_by_sigterm() {
    xdotool windowsize "$HOST_ID" 640 480
    let_it_draw 3
    set -- $(shot "$HOST_ID" "$WORK/large.png" 320x240+320+0)
    expect_scene "the top right quarter of the 640x480 window" "$1" "$2" "$3" 500
    kill -TERM "$MODULE_PID"
    ends_within 30
    [ "$STATUS" -eq 143 ] || fail "status $STATUS after SIGTERM, expected 143 (killed by SIGTERM)"
    grep -q "X error" "$WORK/module.err" && fail "X errors were reported"
    xwininfo -id "$HOST_ID" >/dev/null 2>&1 || fail "the module destroyed the host's window"
}

given_window() {
    open_host_window "$WORK" "$HOST_WINDOW" 320 240
    start_module -window-id "$HOST_ID"
    let_it_draw 4
    # A preview-sized view still shows the textured surface and its trails.
    set -- $(shot "$HOST_ID" "$WORK/small.png")
    expect_scene "the 320x240 window" "$1" "$2" "$3" 1000

    # Input is the host's to judge: none of what ends the saver ends this.
    xdotool mousemove --window "$HOST_ID" 10 10 click 1 key Escape \
        mousemove --window "$HOST_ID" 300 220 click 3
    let_it_draw 1

    follows_growth_then_ends_by_sigterm
    # A module that starts well is silent on standard output (the load log
    # is shown only when loading fails, as in missing-scene).
    [ -s "$WORK/module.out" ] && fail "the module wrote on standard output: $(head -n 3 "$WORK/module.out")"
    # The host's own visual keeps the back buffer, so no child of ours was
    # laid in it.
    [ "$(children "$HOST_ID")" -eq 0 ] || fail "a child in a window that keeps its back buffer"
}

# children <window or root>: how many child windows it has.
children() {
    if [ "$1" = root ]; then set -- -root; else set -- -id "$1"; fi
    xwininfo -children "$@" | awk '/child(ren)?[.:]$/ { n = $1 } END { print (n == "" || n == "no") ? 0 : n }'
}

scheme_said() { grep -o "trails: [a-z]*" "$WORK/module.err" | head -n 1; }

keeping_child() {
    open_host_window "$WORK" "$HOST_WINDOW" 320 240 screen-visual
    MORVA_VERBOSE=1 start_module -window-id "$HOST_ID"
    let_it_draw 4
    [ "$(scheme_said)" = "trails: kept" ] || fail "in a child that keeps the back buffer, $(scheme_said)"
    [ "$(children "$HOST_ID")" -eq 1 ] || fail "$(children "$HOST_ID") children in the host's window, expected 1"
    set -- $(shot "$HOST_ID" "$WORK/small.png")
    expect_scene "the 320x240 window, through the child" "$1" "$2" "$3" 1000
    # The child follows the host's window as it grows.
    follows_growth_then_ends_by_sigterm
    [ "$(children "$HOST_ID")" -eq 0 ] || fail "the child outlived the module"

    # The overlay is drawn over each frame, so the copy scheme holds the
    # trails and a child would only cost a window.
    MORVA_VERBOSE=1 start_module -window-id "$HOST_ID" -fps
    let_it_draw 3
    [ "$(scheme_said)" = "trails: copy" ] || fail "with -fps, $(scheme_said)"
    [ "$(children "$HOST_ID")" -eq 0 ] || fail "with -fps, a child was made"
    set -- $(shot "$HOST_ID" "$WORK/fps.png")
    expect_scene "the 640x480 window with -fps" "$1" "$2" "$3" 1000
    kill -TERM "$MODULE_PID"
    ends_within 30
}

window_destroyed() {
    open_host_window "$WORK" "$HOST_WINDOW" 200 150
    start_module -window-id "$HOST_ID"
    let_it_draw 3
    kill -TERM "$HOST_PID"
    wait "$HOST_PID"
    HOST_PID=
    ends_within 30
    [ "$STATUS" -eq 0 ] || fail "exit status $STATUS once the window was gone, expected 0"
}

root_window() {
    clear_root
    before=$(children root)
    MORVA_VERBOSE=1 start_module -root
    let_it_draw 4
    [ "$(scheme_said)" = "trails: kept" ] || fail "on the root window, $(scheme_said)"
    set -- $(shot root "$WORK/root.png")
    expect_scene "the root window" "$1" "$2" "$3" 2000
    kill -INT "$MODULE_PID"
    ends_within 30
    [ "$STATUS" -eq 130 ] || fail "status $STATUS after SIGINT, expected 130 (killed by SIGINT)"
    [ "$(children root)" -eq "$before" ] || fail "the module left a window on the root"
}

environment_window() {
    clear_root
    open_host_window "$WORK" "$HOST_WINDOW" 320 240
    XSCREENSAVER_WINDOW=$HOST_ID start_module -root
    let_it_draw 4
    set -- $(shot "$HOST_ID" "$WORK/host.png")
    expect_scene "the window named by XSCREENSAVER_WINDOW" "$1" "$2" "$3" 1000
    # The host window sits at the top left; the rest of the root is untouched.
    set -- $(shot root "$WORK/root.png" 600x400+400+300)
    echo "root beside it: mean $1"
    above "$1" 0.001 && fail "the module drew on the root window as well"
    kill -TERM "$MODULE_PID"
    ends_within 30
    [ "$STATUS" -eq 143 ] || fail "status $STATUS after SIGTERM, expected 143 (killed by SIGTERM)"
}

missing_scene() {
    mkdir "$WORK/windows"
    open_host_window "$WORK" "$HOST_WINDOW" 200 150
    # Dialogs left on: the module must not show one, or it would hang here.
    unset MORVA_MESSAGEBOX
    MORVA_WINDOWS_DIR="$WORK/windows" start_module -window-id "$HOST_ID"
    ends_within 200
    [ "$STATUS" -eq 1 ] || fail "exit status $STATUS, expected 1"
    grep -qxF "erreur : datas untrouvable" "$WORK/module.err" || fail "no message on standard error"
    grep -qF 'Cannot open file"###morva!_data###/caustics.kvd"' "$WORK/module.out" ||
        fail "the load log does not name the missing scene file"
}

gl_error() {
    sh "$(dirname "$0")/../support/gl_error_scene.sh" "$WORK/windows" || fail "cannot write the scene"
    open_host_window "$WORK" "$HOST_WINDOW" 200 150
    MORVA_WINDOWS_DIR="$WORK/windows" MESA_GL_VERSION_OVERRIDE=1.5 \
        MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_non_power_of_two start_module -window-id "$HOST_ID"
    ends_within 200
    [ "$STATUS" -eq 255 ] || fail "exit status $STATUS, expected 255"
    [ "$(cat "$WORK/module.err")" = "OpenGL error code 1281 : numeric argument out of range." ] ||
        fail "standard error holds more or less than the GL error line"
}

input_only() {
    open_host_window "$WORK" "$HOST_WINDOW" 200 150 input-only
    start_module -window-id "$HOST_ID"
    ends_within 100
    [ "$STATUS" -eq 1 ] || fail "exit status $STATUS, expected 1"
    [ "$(wc -l <"$WORK/module.err")" -eq 1 ] || fail "not one line on standard error"
    grep -q "window $HOST_ID is InputOnly" "$WORK/module.err" || fail "the line does not say why"
    cat "$WORK/module.err"
}

# Seconds since the epoch, to the millisecond.
now_ms() { date +%s%3N; }

slow_destroyed() {
    open_host_window "$WORK" "$HOST_WINDOW" 200 150
    start_module -delay 10000000 -window-id "$HOST_ID"
    # The first frame is drawn at once; then it waits ten seconds.
    let_it_draw 3
    before=$(now_ms)
    kill -TERM "$HOST_PID"
    wait "$HOST_PID"
    HOST_PID=
    ends_within 50
    took=$(( $(now_ms) - before ))
    echo "ended $took ms after the window was destroyed"
    [ "$STATUS" -eq 0 ] || fail "exit status $STATUS once the window was gone, expected 0"
    # The wake-up takes milliseconds; the bound only has to stay far below
    # the ten-second frame, with room for a loaded runner.
    [ "$took" -lt 3000 ] || fail "it took $took ms to notice the window was gone"
}

huge_geometry() {
    for geometry in 32767x32767 65537x100 99999x99999; do
        start_module -window -geometry "$geometry"
        ends_within 300
        echo "-geometry $geometry: status $STATUS, $(head -n 1 "$WORK/module.err")"
        [ "$STATUS" -ne 0 ] && [ "$STATUS" -lt 128 ] ||
            fail "-geometry $geometry ended with status $STATUS, not a failure of its own"
        grep -qE "larger than the GL can draw|beyond what X can make" "$WORK/module.err" ||
            fail "-geometry $geometry: no line says why"
        # Within X, beyond the GL: refused once the context says how far it goes.
        [ "$geometry" != 32767x32767 ] || [ "$STATUS" -eq 1 ] ||
            fail "32767x32767 ended with status $STATUS, expected 1"
    done
}

case "$CASE" in
given-window) given_window ;;
keeping-child) keeping_child ;;
window-destroyed) window_destroyed ;;
root) root_window ;;
environment) environment_window ;;
missing-scene) missing_scene ;;
gl-error) gl_error ;;
input-only) input_only ;;
slow-destroyed) slow_destroyed ;;
huge-geometry) huge_geometry ;;
*) fail "unknown case $CASE" ;;
esac
echo "PASS: $CASE"
