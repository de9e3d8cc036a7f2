#!/bin/sh
# Installs, builds and runs the screen saver on the shipped scene: full screen
# on $DISPLAY when one is open; otherwise on Xvfb for a few seconds, saving a
# screenshot.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/setup.sh"
MORVA="$ROOT/build/shell/morva"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "morva: running on $DISPLAY; press Escape, click or move the mouse to stop"
    exec "$MORVA" s
fi

SHOT="${MORVA_SCREENSHOT:-$ROOT/build/morva-screenshot.png}"
"$ROOT/tools/with-xvfb.sh" sh -c '
    MORVA_MESSAGEBOX=stderr "$1" s &
    pid=$!
    sleep "${MORVA_RUN_SECONDS:-6}"
    import -window root "$2"
    xdotool key Escape
    wait $pid' sh "$MORVA" "$SHOT"
echo "morva: no display was open, so the saver ran on Xvfb; screenshot saved to $SHOT"
