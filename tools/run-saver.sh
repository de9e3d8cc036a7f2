#!/bin/sh
# Builds the screen saver and its scene, then runs it on the shipped scene:
# full screen on the Wayland compositor $WAYLAND_DISPLAY names, or on
# $DISPLAY when one is open; otherwise on a private Xvfb for a
# few seconds, saving a screenshot. First installs (as root, on Debian 12)
# the packages that building and running it need, and nothing else. It builds
# only the saver and the scene, quietly: the output of apt, the build and the
# saver goes to build/run-saver.log and is shown only when a step fails.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/setup.sh"
BUILD="$ROOT/build"
MORVA="$BUILD/morva"
mkdir -p "$BUILD"
LOG="$BUILD/run-saver.log"
: >"$LOG"

install_packages --lean $RUN_PACKAGES

echo "morva: building the saver and its scene in build/ ($JOBS jobs; log: build/run-saver.log)"
# A fresh build tree leaves out what the saver does not need; an existing
# one keeps its settings (it may be the test build).
fresh=""
[ -f "$BUILD/CMakeCache.txt" ] || fresh="-DMORVA_BUILD_TESTS=OFF -DMORVA_BUILD_BENCHMARKS=OFF"
quietly "configuring the build" cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVA_WERROR=ON $fresh
quietly "the build" cmake --build "$BUILD" -j "$JOBS" --target morva morva_scene

if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "morva: running on the Wayland compositor $WAYLAND_DISPLAY; press a key, click or move the mouse to stop"
    exec "$MORVA" s
fi
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "morva: running on $DISPLAY; press Escape, click or move the mouse to stop"
    exec "$MORVA" s
fi

SHOT="${MORVA_SCREENSHOT:-$BUILD/morva-screenshot.png}"
RUN_SECONDS="${MORVA_RUN_SECONDS:-6}"
echo "morva: no display is open, so the saver runs on a private Xvfb for $RUN_SECONDS s"
# The saver ends on SIGTERM as on Escape; one that ended before the
# screenshot failed (its load log says why).
quietly "the saver run" "$ROOT/tools/with-xvfb.sh" sh -c '
    MORVA_MESSAGEBOX=stderr "$1" s &
    pid=$!
    sleep "$3"
    if ! kill -0 $pid 2>/dev/null; then
        status=0; wait $pid || status=$?
        echo "the saver ended on its own with status $status"; exit 1
    fi
    import -window root "$2"
    kill -TERM $pid
    wait $pid' sh "$MORVA" "$SHOT" "$RUN_SECONDS"
echo "morva: screenshot saved to $SHOT"
