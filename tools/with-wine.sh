#!/bin/sh
# with-wine.sh <command...>: runs the command with a fresh Wine prefix of
# its own on the X display in $DISPLAY (tools/with-xvfb.sh gives a private
# one), with openbox managing it, and removes the prefix and stops Wine,
# openbox and everything else it started afterwards. The exit status is the
# command's. It exports WINEPREFIX, WINEDEBUG=-all and WINEDLLOVERRIDES, and
# MORVA_WINDOWS_DIR_UNIX: the prefix's Windows directory as a Unix path.
#
# Why each step:
# - A fresh prefix per run: nothing a run installed or set reaches the next.
# - openbox: without a window manager Wine spends two seconds in every
#   DestroyWindow, which each saver run pays when it ends.
# - "wineserver -p" before "wineboot -i", with its descriptors on /dev/null:
#   Wine's session processes (services, explorer...) then belong to this
#   persistent server and hold none of the command's pipes; started inside
#   ctest instead, they would hold its output pipe and ctest would wait for
#   them after each test.
# - The crash dialog off: a crash under test would otherwise wait for a click.
# - No Mono or Gecko: the prefix would offer to download them and wait.
set -eu
[ -n "${DISPLAY:-}" ] || { echo "with-wine.sh: no X display (run it under tools/with-xvfb.sh)" >&2; exit 1; }
DIR=$(mktemp -d "${TMPDIR:-/tmp}/morva-wine.XXXXXX")
OPENBOX_PID=
cleanup() {
    # The persistent server never exits by itself.
    WINEPREFIX="$DIR/prefix" wineserver -k >/dev/null 2>&1 || true
    [ -z "$OPENBOX_PID" ] || kill "$OPENBOX_PID" 2>/dev/null || true
    # wineserver -k returns before the server has removed its socket folder.
    i=0
    while [ $i -lt 50 ] && WINEPREFIX="$DIR/prefix" wineserver -k >/dev/null 2>&1; do
        sleep 0.1
        i=$((i + 1))
    done
    # Debian's Wine keeps the server's socket folder in $TMPDIR, named in the
    # prefix, and leaves it behind when the server is stopped.
    socket_dir=$(cat "$DIR/prefix/wineserver" 2>/dev/null || true)
    case "$socket_dir" in
    wine-?*) rm -rf "${TMPDIR:-/tmp}/$socket_dir" ;;
    esac
    rm -rf "$DIR"
}
trap cleanup EXIT INT TERM

export WINEPREFIX="$DIR/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64


mkdir -p "$WINEPREFIX"

openbox --sm-disable >"$DIR/openbox.log" 2>&1 &
OPENBOX_PID=$!
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    i=$((i + 1))
    [ $i -le 100 ] || { echo "with-wine.sh: openbox did not start" >&2; cat "$DIR/openbox.log" >&2; exit 1; }
    sleep 0.05
done

wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >"$DIR/wineboot.log" 2>&1 || {
    echo "with-wine.sh: wineboot failed" >&2
    cat "$DIR/wineboot.log" >&2
    exit 1
}
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
export MORVA_WINDOWS_DIR_UNIX="$WINEPREFIX/drive_c/windows"
[ -d "$MORVA_WINDOWS_DIR_UNIX" ] || { echo "with-wine.sh: the prefix has no Windows directory" >&2; exit 1; }

status=0
"$@" || status=$?
exit $status
