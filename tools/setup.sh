#!/bin/sh
# Installs what morva! needs on Debian 12 (as root) and builds it in build/.
# Sourced by run-saver.sh and run-tests.sh; safe to run again.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PACKAGES="build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libxext-dev \
libxss-dev x11-xserver-utils libgl-dev \
libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0 libsdl1.2-dev libsdl-image1.2-dev xvfb xdotool \
xauth x11-utils imagemagick clang libclang-rt-14-dev openbox libxml2-utils procps xscreensaver \
xscreensaver-gl"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "morva: installing$missing"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
fi

JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$ROOT/build" -j "$JOBS"
