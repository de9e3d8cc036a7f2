#!/bin/sh
# What tools/run-saver.sh and tools/run-tests.sh share; sourced by both, on
# Debian 12 as root. Safe to run again: it installs only what is missing.
#
#   RUN_PACKAGES   what building and running the saver needs (run-saver.sh)
#   TEST_PACKAGES  the rest: tests, benchmark, fuzzers, the Debian package
#   WINDOWS_PACKAGES  the Windows build and its tests under Wine
#                  (tools/build-windows.sh)
#   install_packages [--lean] <package...>   installs those of them that are
#                  missing (--lean: without the packages they only recommend);
#                  with $LOG set, apt's output goes there and only its tail
#                  is shown, on failure
#   setup_for_tests  installs both sets and builds everything in build/
#                  (what running tools/setup.sh by itself does)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUN_PACKAGES="build-essential cmake libx11-dev libxext-dev libxss-dev libxrandr-dev libxinerama-dev libgl-dev libglu1-mesa-dev \
libgl1-mesa-dri libglx-mesa0 libsdl1.2-dev libsdl-image1.2-dev xvfb x11-utils imagemagick \
pkg-config libwayland-dev libwayland-bin wayland-protocols libegl-dev libopengl-dev libegl-mesa0 libglib2.0-dev"
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev xdotool xauth xfonts-base clang \
libclang-rt-14-dev openbox xfwm4 tint2 dbus-daemon xautolock dpkg-dev x11-xserver-utils libxml2-utils procps xscreensaver xscreensaver-gl \
lintian mandoc file desktop-file-utils fonts-urw-base35 sway swayidle weston grim wtype cage rss-glx gnome-shell libglib2.0-bin"
WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nsis wine wine64 dpkg-dev make cmake googletest \
openbox xvfb x11-utils x11-xserver-utils xdotool imagemagick"
JOBS=$(nproc 2>/dev/null || echo 2)

# show_log_tail <what failed>: the end of $LOG, after a failed quiet step.
show_log_tail() {
    echo "morva: $1; the end of $LOG:" >&2
    tail -n 40 "$LOG" >&2
}

# quietly <what> <command...>: runs the command with its output in $LOG
# (when set); on failure says that <what> failed and shows the log's end.
quietly() {
    what=$1
    shift
    if [ -z "${LOG:-}" ]; then
        "$@"
        return
    fi
    "$@" >>"$LOG" 2>&1 || { show_log_tail "$what failed"; return 1; }
}

install_packages() {
    lean=""
    if [ "${1:-}" = --lean ]; then
        lean=--no-install-recommends
        shift
    fi
    missing=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing="$missing $p"
    done
    [ -n "$missing" ] || return 0
    echo "morva: installing the Debian packages$missing${LOG:+ (log: $LOG)}"
    export DEBIAN_FRONTEND=noninteractive
    quietly "apt-get update" apt-get update
    quietly "installing the packages" apt-get install -y $lean $missing
}

setup_for_tests() {
    install_packages $RUN_PACKAGES $TEST_PACKAGES
    cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVA_WERROR=ON \
        -DMORVA_BUILD_TESTS=ON -DMORVA_BUILD_BENCHMARKS=ON
    cmake --build "$ROOT/build" -j "$JOBS"
}

# Run by itself rather than sourced: prepare everything, as the tests need it.
if [ "$(basename "$0")" = setup.sh ]; then
    setup_for_tests
fi
