#!/bin/sh
# with-xvfb.sh <command...>: runs the command on a private 1024x768 Xvfb
# display and stops the server afterwards. The exit status is the command's.
# The server picks a free display number itself and writes it to a pipe once
# it accepts connections (-displayfd), so two runs at once never collide.
# -noreset: by default the server resets each time its last client leaves,
# and a client connecting during that reset (the next test, a helper tool)
# loses its connection or finds no GLX.
set -eu
DIR=$(mktemp -d "${TMPDIR:-/tmp}/morva-xvfb.XXXXXX")
mkfifo "$DIR/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$DIR/display" >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill $XVFB_PID 2>/dev/null || true; rm -rf "$DIR"' EXIT INT TERM
DISPLAY_NUMBER=$(head -n 1 <"$DIR/display")
[ -n "$DISPLAY_NUMBER" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$DISPLAY_NUMBER"
# Everything run here draws on this server: a Wayland session the command
# was started from would otherwise take the saver's run mode.
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit $status
