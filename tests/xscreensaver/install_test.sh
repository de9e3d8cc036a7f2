#!/bin/sh
# Installs the build into a temporary prefix and checks the layout a Debian
# user expects, then that the installed saver and module find the installed
# scene on their own (no MORVA_WINDOWS_DIR), on the X display in $DISPLAY.
#   install_test.sh <cmake> <build dir> <host_test_window>
set -u
CMAKE=$1
BUILD=$2
HOST_WINDOW=$3
PREFIX=$(mktemp -d "${TMPDIR:-/tmp}"/morva-prefix-XXXXXX)
PID=
HOST_PID=
cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null
    [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null
    rm -rf "$PREFIX"
}
trap cleanup EXIT
. "$(dirname "$0")/host_window.sh"
. "$(dirname "$0")/../install/scene_files.sh"
unset MORVA_WINDOWS_DIR XSCREENSAVER_WINDOW

fail() {
    echo "FAIL: $*" >&2
    for f in "$PREFIX"/run.out "$PREFIX"/run.err; do
        [ -s "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }
    done
    exit 1
}

"$CMAKE" --install "$BUILD" --prefix "$PREFIX" >"$PREFIX/install.log" 2>&1 ||
    { cat "$PREFIX/install.log"; fail "cmake --install failed"; }

SCENE="$PREFIX/share/morva/###morva!_data###"
for program in bin/morva libexec/xscreensaver/morva; do
    [ -f "$PREFIX/$program" ] && [ -x "$PREFIX/$program" ] || fail "$program is not installed"
done
[ -f "$SCENE/caustics.kvd" ] || fail "the scene data file is not installed"
# Every file the scene names, through both pools, is there.
scene_files "$PREFIX/share/morva" | while IFS= read -r file; do
    [ -f "$PREFIX/share/morva/$file" ] || fail "the scene's file $file is not installed"
done || exit 1

CONFIG="$PREFIX/share/xscreensaver/config/morva.xml"
[ -f "$CONFIG" ] || fail "the xscreensaver settings file is not installed"
grep -q '<screensaver name="morva" _label="morva!" gl="yes">' "$CONFIG" || fail "morva.xml does not name the module"
grep -q '<_description>' "$CONFIG" || fail "morva.xml has no description"
MAN="$PREFIX/share/man/man6/morva.6"
[ -f "$MAN" ] || fail "the man page is not installed"
grep -q '^\.TH MORVA 6' "$MAN" || fail "morva.6 is not a section 6 page"

WINDOWS_DIR=$(cd "$PREFIX/share/morva" && pwd -P)

# runs_on_installed_scene <what> <status>: the program in $PID set itself up
# in the installed data directory and is drawing, and SIGTERM ends it with
# that status (the saver exits with 0, the module is killed by the signal).
runs_on_installed_scene() {
    sleep 4
    kill -0 "$PID" 2>/dev/null || fail "the installed $1 ended on its own"
    # The saver shows its load log; the module is silent when all is well.
    if [ "$1" = saver ]; then
        grep -qF "Successfully loaded" "$PREFIX/run.out" || fail "the installed $1 did not load the scene"
    else
        [ -s "$PREFIX/run.out" ] && fail "the installed $1 wrote on standard output"
    fi
    cwd=$(readlink "/proc/$PID/cwd")
    [ "$cwd" = "$WINDOWS_DIR" ] ||
        fail "the installed $1 loaded its scene from $cwd, not from $WINDOWS_DIR"
    kill -TERM "$PID"
    i=0
    while kill -0 "$PID" 2>/dev/null; do
        i=$((i + 1)); [ $i -gt 50 ] && fail "the installed $1 did not end on SIGTERM"
        sleep 0.1
    done
    status=0
    wait "$PID" || status=$?
    PID=
    [ "$status" -eq "$2" ] || fail "the installed $1 ended with $status, expected $2"
}

"$PREFIX/bin/morva" s >"$PREFIX/run.out" 2>"$PREFIX/run.err" &
PID=$!
runs_on_installed_scene "saver" 0

open_host_window "$PREFIX" "$HOST_WINDOW" 320 240
"$PREFIX/libexec/xscreensaver/morva" -window-id "$HOST_ID" \
    >"$PREFIX/run.out" 2>"$PREFIX/run.err" &
PID=$!
runs_on_installed_scene "module" 143
echo "PASS: install"
