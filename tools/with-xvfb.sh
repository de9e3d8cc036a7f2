#!/bin/sh
# with-xvfb.sh <command...>: runs the command on a private 1024x768 Xvfb
# display and stops the server afterwards. The exit status is the command's.
set -eu
for n in 99 98 97 96 95 94 93 92 91 90; do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { DISPLAY_NUMBER=$n; break; }
done
: "${DISPLAY_NUMBER:?no free X display number}"
Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill $XVFB_PID 2>/dev/null || true' EXIT INT TERM
i=0
while [ ! -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ]; do
    i=$((i + 1)); [ $i -gt 100 ] && { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
export DISPLAY=":$DISPLAY_NUMBER"
status=0
"$@" || status=$?
exit $status
