#!/bin/sh
# morva-preview without a display: it starts its own Xvfb, draws the shipped
# scene, writes a PNG of the requested size that is not black, and leaves no
# server behind, also when the scene cannot be loaded.
#   preview_headless.sh <morva-preview executable>
set -u
PREVIEW=$1
WORK=$(mktemp -d "${TMPDIR:-/tmp}"/morva-preview-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The previews below run with this mark in their environment, which their
# private server inherits: a server of this run is told from those of other
# runs on the same machine by it alone.
export MORVA_PREVIEW_TEST_RUN="$WORK"
own_server_left() {
    for pid in $(pgrep -x Xvfb); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "MORVA_PREVIEW_TEST_RUN=$WORK" && return 0
    done
    return 1
}

env -u DISPLAY "$PREVIEW" --size 160x120 --frames 40 --seed 3 --out "$WORK/shot.png" >"$WORK/out" 2>&1 ||
    { cat "$WORK/out"; fail "the preview failed"; }
cat "$WORK/out"
grep -q "frames per second" "$WORK/out" || fail "no frame rate printed"
[ "$(identify -format %wx%h "$WORK/shot.png")" = 160x120 ] || fail "wrong picture size"
mean=$(convert "$WORK/shot.png" -format "%[fx:mean]" info:)
awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' || fail "the picture is black (mean $mean)"
sleep 0.5
own_server_left && fail "the private Xvfb was left running"

# A scene that cannot be loaded: the message, status 1, and the private
# server already gone when the preview has ended (its main returns, so the
# server is stopped and waited for, not left to die after it).
mkdir "$WORK/windows"
status=0
env -u DISPLAY MORVA_WINDOWS_DIR="$WORK/windows" "$PREVIEW" --size 152x114 --frames 2 \
    --out "$WORK/none.png" >"$WORK/out" 2>&1 || status=$?
cat "$WORK/out"
[ "$status" -eq 1 ] || fail "exit status $status for a missing scene, expected 1"
grep -qxF "erreur : datas untrouvable" "$WORK/out" || fail "no message for the missing scene"
own_server_left && fail "the private Xvfb outlived a failed set-up"
[ -e "$WORK/none.png" ] && fail "a picture was written without a scene"
# Two monitors in the picture: both lit, black where neither is, and a
# monitor that does not fit the picture refused as a bad command line.
env -u DISPLAY "$PREVIEW" --size 200x120 --monitors 120x90+0+0,80x120+120+0 --frames 40 \
    --out "$WORK/monitors.png" >"$WORK/out" 2>&1 || { cat "$WORK/out"; fail "two monitors failed"; }
region_mean() { convert "$WORK/monitors.png" -crop "$1" +repage -format "%[fx:mean]" info:; }
for area in 120x90+0+0 80x120+120+0; do
    awk -v m="$(region_mean $area)" 'BEGIN { exit !(m > 0.02) }' || fail "monitor $area is black"
done
awk -v m="$(region_mean 120x30+0+90)" 'BEGIN { exit !(m == 0) }' || fail "drawn where no monitor is"
status=0
env -u DISPLAY "$PREVIEW" --size 200x120 --monitors 120x90+100+0 --out "$WORK/bad.png" \
    >"$WORK/out" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "exit status $status for a monitor outside the picture, expected 2"
echo "PASS: picture mean $mean; two monitors framed apart; a missing scene ends with 1 and no server left"
