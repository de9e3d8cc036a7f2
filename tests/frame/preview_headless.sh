#!/bin/sh
# morva-preview without a display: it starts its own Xvfb, draws the shipped
# scene, writes a PNG of the requested size that is not black, and leaves no
# server behind.
#   preview_headless.sh <morva-preview executable>
set -u
PREVIEW=$1
WORK=$(mktemp -d "${TMPDIR:-/tmp}"/morva-preview-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

env -u DISPLAY "$PREVIEW" --size 160x120 --frames 40 --seed 3 --out "$WORK/shot.png" >"$WORK/out" 2>&1 ||
    { cat "$WORK/out"; fail "the preview failed"; }
cat "$WORK/out"
grep -q "frames per second" "$WORK/out" || fail "no frame rate printed"
[ "$(identify -format %wx%h "$WORK/shot.png")" = 160x120 ] || fail "wrong picture size"
mean=$(convert "$WORK/shot.png" -format "%[fx:mean]" info:)
awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' || fail "the picture is black (mean $mean)"
sleep 0.5
pgrep -f "Xvfb :[7-9][0-9] -screen 0 160x120x24" >/dev/null && fail "the private Xvfb was left running"
echo "PASS: picture mean $mean"
