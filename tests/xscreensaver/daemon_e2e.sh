#!/bin/sh
# The module under the real xscreensaver daemon, as a user sets it up: a
# programs: line "GL: "morva!" <module> --root --fps" in ~/.xscreensaver.
# On an X server of its own (its test runs it under tools/with-xvfb.sh, which
# sets DISPLAY), with a private HOME, and as an unprivileged user when run as
# root (the daemon refuses root). Checks that
# xscreensaver-command -activate starts the module with --root --fps in the
# daemon's window, that it draws the scene with the frame-rate overlay, that
# the daemon logs an instance it replaces (-cycle) as ended by SIGTERM, and
# that -deactivate ends it. With "plain" the line is "... --root" alone:
# the module then draws through a child window of its own laid over the
# daemon's (the daemon's visual does not keep the back buffer across swaps),
# and the child goes when the module does.
#   daemon_e2e.sh <module> <directory holding the scene folder> [fps | plain]
# Exits 77 (skipped) only when the daemon is not installed.
set -u
MODULE=$1
SCENE_PARENT=$2
SCENE_FOLDER='###morva!_data###'
MODE=${3:-fps}
case "$MODE" in
fps) MODULE_ARGS="--root --fps" ;;
plain) MODULE_ARGS="--root" ;;
*) echo "daemon_e2e.sh: unknown mode $MODE" >&2; exit 2 ;;
esac

for tool in xscreensaver xscreensaver-command import convert; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "SKIP: $tool is not installed (tools/setup.sh installs xscreensaver and the rest)"
        exit 77
    }
done

fail() {
    echo "FAIL: $*" >&2
    [ -s "$WORK/home/daemon.log" ] && { echo "--- the daemon's log" >&2; grep -v "^\s*#" "$WORK/home/daemon.log" >&2; }
    exit 1
}

# The work folder (the daemon's user must reach the copies there) and whom
# the daemon runs as: ourselves, or an unprivileged user when root.
DAEMON_TEST_NAME=daemon
. "$(dirname "$0")/daemon_support.sh"

# A copy of the module and its scene that the daemon's user can read,
# wherever the build tree lies.
mkdir -p "$WORK/home" "$WORK/windows"
cp "$MODULE" "$WORK/morva" && chmod 755 "$WORK/morva" || fail "cannot copy the module"
cp -r "$SCENE_PARENT/$SCENE_FOLDER" "$WORK/windows/" || fail "no scene in $SCENE_PARENT"
chmod -R a+rX "$WORK/windows"
cat >"$WORK/home/.xscreensaver" <<END
timeout:	1:00:00
cycle:		0:10:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
mode:		one
selected:	0
verbose:	True
programs:	GL: "morva!" $WORK/morva $MODULE_ARGS \\n\\

END
[ -n "$AS_USER" ] && chown -R "$DAEMON_USER:" "$WORK/home"

[ -n "${DISPLAY:-}" ] || fail "no display: run it under tools/with-xvfb.sh"
unset XSCREENSAVER_WINDOW

as_daemon_user() { env HOME="$WORK/home" MORVA_WINDOWS_DIR="$WORK/windows" $AS_USER "$@"; }
command_daemon() { as_daemon_user xscreensaver-command "$@" >>"$WORK/command.log" 2>&1; }

modules() { pgrep -fx "$WORK/morva $MODULE_ARGS" || true; }
one_module() { [ "$(modules | wc -l)" -eq 1 ]; }
no_module() { [ -z "$(modules)" ]; }
# The one module has its GL context and is setting its scene up: set-up
# makes the Windows directory current, and it comes only after the context
# is bound. Ending a module before that would test the daemon's timing, not
# how the module ends.
module_set_up() {
    one_module && [ "$(readlink "/proc/$(modules)/cwd" 2>/dev/null)" = "$WORK/windows" ]
}

as_daemon_user xscreensaver -no-splash -verbose -log "$WORK/home/daemon.log" >/dev/null 2>&1 &
DAEMON_PID=$!
wait_for 600 "the daemon did not answer" command_daemon -time

command_daemon -activate || fail "xscreensaver-command -activate failed"
wait_for 400 "the daemon did not start the module" one_module
PID=$(modules)
DAEMON_WINDOW=$(tr '\0' '\n' <"/proc/$PID/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
case "$DAEMON_WINDOW" in 0x*) ;; *) fail "the module was not given the daemon's window" ;; esac
children() { xwininfo -children -id "$1" 2>/dev/null | awk '/child(ren)?[.:]$/ { n = $1 } END { print (n == "" || n == "no") ? 0 : n }'; }

# shows_overlay: a part of the bottom left corner that the overlay's box
# covers with any font (the box starts 10 pixels from the edges and is at
# least 21 pixels high and 56 wide) shows only the box's black and the
# text's white; the top right corner, the scene, has no such white.
fraction() {  # <crop> <fx condition>
    convert "$WORK/shot.png" -crop "$1" +repage -fx "$2 ? 1 : 0" -format "%[fx:mean]" info:
}
above() { awk -v v="$1" -v t="$2" 'BEGIN { exit !(v > t) }'; }
BOX=48x16+13+740
WHITE="r > 0.9 && g > 0.9 && b > 0.9"
BLACK="r < 0.02 && g < 0.02 && b < 0.02"
shows_overlay() {
    import -window root "$WORK/shot.png" 2>/dev/null || return 1
    white=$(fraction $BOX "$WHITE")
    black=$(fraction $BOX "$BLACK")
    scene=$(fraction 300x300+724+0 "$WHITE")
    lit=$(convert "$WORK/shot.png" -crop 600x600+200+84 +repage -format "%[fx:mean]" info:)
    above "$white" 0.02 && above "$black" 0.4 && above "$(echo "$white $black" | awk '{ print $1 + $2 }')" 0.9 &&
        ! above "$scene" 0.01 && above "$lit" 0.02
}
# shows_scene_through_child: the scene lit on the screen, and one window
# (the module's) in the daemon's.
shows_scene_through_child() {
    import -window root "$WORK/shot.png" 2>/dev/null || return 1
    lit=$(convert "$WORK/shot.png" -crop 600x600+200+84 +repage -format "%[fx:mean]" info:)
    above "$lit" 0.02 && [ "$(children "$DAEMON_WINDOW")" -eq 1 ]
}
if [ "$MODE" = fps ]; then
    wait_for 300 "no scene with the frame-rate overlay was shown" shows_overlay
    echo "overlay: white $white, black $black in the corner; scene mean $lit"
else
    wait_for 300 "no scene through a child of the daemon's window was shown" shows_scene_through_child
    echo "scene mean $lit, through the module's child of the daemon's window $DAEMON_WINDOW"
fi

# Replacing the running instance: the daemon reaps it and logs how it ended.
command_daemon -cycle || fail "xscreensaver-command -cycle failed"
wait_for 100 "the first module did not end on -cycle" sh -c "! kill -0 $PID 2>/dev/null"
wait_for 100 "the daemon did not log how the module ended" \
    grep -q "child pid $PID (.*morva) exited normally with SIGTERM" "$WORK/home/daemon.log"
wait_for 400 "the daemon did not start the next module" one_module
wait_for 200 "the next module did not set its scene up" module_set_up
NEXT_WINDOW=$(tr '\0' '\n' <"/proc/$(modules)/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')

command_daemon -deactivate || fail "xscreensaver-command -deactivate failed"
wait_for 50 "the module did not end on -deactivate" no_module
grep -q "killing pid" "$WORK/home/daemon.log" || fail "the daemon did not stop the module"
[ "$(children "$NEXT_WINDOW")" -eq 0 ] || fail "the module's child outlived it in the daemon's window"
if grep -E "crashed|exited abnormally|morva: " "$WORK/home/daemon.log"; then
    fail "the module failed under the daemon"
fi
echo "PASS: the daemon runs morva! $MODULE_ARGS, and ends it by SIGTERM"
