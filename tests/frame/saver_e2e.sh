#!/bin/sh
# End-to-end runs of the saver on the X display in $DISPLAY.
#   saver_e2e.sh <morva executable> missing-scene
#       an empty Windows directory: the message, exit status 1, no frame;
#   saver_e2e.sh <morva executable> gl-error
#       a texture the GL refuses on upload: the GL error line alone on
#       standard error, exit status 255 (-1), no frame;
#   saver_e2e.sh <morva executable> shipped-scene
#       the built-in Windows directory: frames on screen that are neither
#       black nor flat and carry the caustic texture; Escape ends it with 0.
set -u
MORVA=$1
CASE=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}"/morva-e2e-XXXXXX)
pid=
# A saver left running would cover the display for the tests that follow.
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$WORK"' EXIT
export MORVA_MESSAGEBOX=stderr

fail() { echo "FAIL: $*" >&2; exit 1; }

missing_scene() {
    mkdir "$WORK/windows"
    status=0
    MORVA_WINDOWS_DIR="$WORK/windows" timeout 60 "$MORVA" s >"$WORK/out" 2>"$WORK/err" || status=$?
    cat "$WORK/out" "$WORK/err"
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
    grep -qF "erreur : datas untrouvable" "$WORK/err" || fail "no message on standard error"
    # Set-up stopped at the scene file: the load log names it and nothing else.
    grep -qF 'Cannot open file"###morva!_data###/caustics.kvd"' "$WORK/out" ||
        fail "the load log does not name the missing scene file"
    [ "$(wc -l <"$WORK/out")" -eq 1 ] || fail "more than the one load log line"
}

gl_error() {
    sh "$(dirname "$0")/../support/gl_error_scene.sh" "$WORK/windows" || fail "cannot write the scene"
    status=0
    MORVA_WINDOWS_DIR="$WORK/windows" MESA_GL_VERSION_OVERRIDE=1.5 \
        MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_non_power_of_two \
        timeout 60 "$MORVA" s >"$WORK/out" 2>"$WORK/err" || status=$?
    cat "$WORK/out" "$WORK/err"
    [ "$status" -eq 255 ] || fail "exit status $status, expected 255"
    [ "$(cat "$WORK/err")" = "OpenGL error code 1281 : numeric argument out of range." ] ||
        fail "standard error holds more or less than the GL error line"
    grep -qF "Successfully loaded \`###morva!_data###/textures.txt'" "$WORK/out" ||
        fail "the load log does not show the texture pool loaded"
}

# Grey-level mean and spread (0..1) and colour count of a screenshot.
measure() {
    convert "$1" -format "%[fx:mean] %[fx:standard_deviation] %k" info:
}

# True when the screenshot is lit, not flat, and carries the caustic
# texture: flat-shaded surfaces and their fading trails give a couple of
# thousand colours at most, the caustic texture over ten thousand.
looks_textured() {
    awk -v m="$1" -v s="$2" -v k="$3" 'BEGIN { exit !(m > 0.02 && s > 0.02 && k > 2000) }'
}

shipped_scene() {
    unset MORVA_WINDOWS_DIR
    # The shared server keeps what earlier tests drew on its root window.
    xsetroot -solid black || fail "cannot clear the root window"
    "$MORVA" s >"$WORK/out" 2>"$WORK/err" &
    pid=$!
    # Loading 32 mipmapped frames and the first frames at full screen take a
    # while on a loaded machine: look until the picture is there, or give up
    # after a minute.
    i=0
    while :; do
        sleep 1
        i=$((i + 1))
        kill -0 "$pid" 2>/dev/null || { cat "$WORK/out" "$WORK/err"; fail "the saver ended on its own"; }
        import -window root "$WORK/shot.png" || fail "no screenshot"
        set -- $(measure "$WORK/shot.png")
        looks_textured "$@" && break
        [ $i -ge 60 ] && break
    done
    echo "screenshot after $i s: mean $1, standard deviation $2, $3 colours"
    awk -v m="$1" 'BEGIN { exit !(m > 0.02) }' || fail "the screen is black"
    awk -v s="$2" 'BEGIN { exit !(s > 0.02) }' || fail "the screen is uniform"
    [ "$3" -gt 2000 ] || fail "too few colours for a textured surface"

    # Pressed and released like a real key, not as one synthetic tap.
    xdotool keydown Escape
    sleep 0.5
    xdotool keyup Escape
    i=0
    while kill -0 "$pid" 2>/dev/null; do
        i=$((i + 1))
        [ $i -gt 600 ] && fail "Escape did not end the saver within a minute"
        sleep 0.1
    done
    status=0
    wait "$pid" || status=$?
    pid=
    cat "$WORK/out" "$WORK/err"
    [ "$status" -eq 0 ] || fail "exit status $status after Escape, expected 0"
}

case "$CASE" in
missing-scene) missing_scene ;;
gl-error) gl_error ;;
shipped-scene) shipped_scene ;;
*) fail "unknown case $CASE" ;;
esac
echo "PASS: $CASE"
