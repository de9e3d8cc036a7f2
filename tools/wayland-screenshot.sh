#!/bin/sh
# wayland-screenshot.sh <out.png>: the saver on a private headless sway with
# two outputs (1024x768, and 800x600 turned to portrait), each grabbed with
# grim after a few seconds and set side by side, at half size. sway refuses root, so it
# runs as nobody (setpriv) in a runtime folder of its own, as the tests run
# it. Needs a build in build/ (morva and its scene), sway, grim, imagemagick.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$1
MORVA="$ROOT/build/morva"
RUNTIME=$(mktemp -d /tmp/morva-wayland-shot.XXXXXX)
SWAY_PID=
trap '[ -z "$SWAY_PID" ] || kill $SWAY_PID 2>/dev/null || true; rm -rf "$RUNTIME"' EXIT INT TERM
printf '%s\n' 'output HEADLESS-1 resolution 1024x768 position 0 0' \
    'output HEADLESS-2 resolution 800x600 position 1024 0 transform 90' >"$RUNTIME/config"
chown -R nobody:nogroup "$RUNTIME"
chmod 0700 "$RUNTIME"
env -i PATH=/usr/bin:/bin HOME="$RUNTIME" XDG_RUNTIME_DIR="$RUNTIME" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=2 \
    setpriv --reuid=nobody --regid=nogroup --clear-groups sway -c "$RUNTIME/config" \
    >"$RUNTIME/log" 2>&1 &
SWAY_PID=$!
for _ in $(seq 100); do
    SOCKET=$(ls "$RUNTIME" | grep -x 'wayland-[0-9]*' | head -n 1 || true)
    [ -n "$SOCKET" ] && break
    sleep 0.1
done
[ -n "$SOCKET" ] || { echo "sway did not start" >&2; exit 1; }
export WAYLAND_DISPLAY="$RUNTIME/$SOCKET"
unset DISPLAY
sleep 1
MORVA_MESSAGEBOX=stderr "$MORVA" s >/dev/null &
SAVER=$!
sleep 5
grim -o HEADLESS-1 "$RUNTIME/1.png"
grim -o HEADLESS-2 "$RUNTIME/2.png"
kill -TERM $SAVER
wait $SAVER
convert "$RUNTIME/1.png" "$RUNTIME/2.png" -background '#202020' -gravity north -splice 0x0 \
    -bordercolor "#202020" -border 4 +append -resize 50% "$OUT"
echo "morva: $OUT"
