#!/bin/sh
# morva-xscreensaver-add, installed with the rest of the build into a
# temporary prefix, on a private HOME:
#   - no ~/.xscreensaver: it writes one holding the daemon's whole default
#     list plus one entry for the installed module, first;
#   - run again, or with an entry of the user's own (disabled, say), there:
#     nothing changes;
#   - an existing ~/.xscreensaver of the user's own: one line is added to its
#     list, everything else stays, and the old file is kept beside it;
#   - a ~/.xscreensaver with settings but no list: the settings stay and the
#     default list is added;
# then the real daemon, as an unprivileged user on the X server in $DISPLAY
# (its test runs it under tools/with-xvfb.sh): the helper, run while the
# daemon runs, restarts it, and xscreensaver-command -select of the entry's
# place in the list runs the installed module.
#   list_helper_test.sh <cmake> <build dir>
# Exits 77 (skipped) only when the daemon is not installed.
set -u
CMAKE=$1
BUILD=$2
DEFAULTS=/etc/X11/app-defaults/XScreenSaver

for tool in xscreensaver xscreensaver-command; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "SKIP: $tool is not installed (tools/setup.sh installs it)"
        exit 77
    }
done
[ -f "$DEFAULTS" ] || { echo "SKIP: no $DEFAULTS"; exit 77; }

fail() {
    echo "FAIL: $*" >&2
    for f in "$WORK/helper.out" "$WORK/home/daemon.log"; do
        [ -s "$f" ] && { echo "--- $f" >&2; grep -v '^\s*#' "$f" | tail -n 40 >&2; }
    done
    exit 1
}
# The work folder (the daemon's user must reach the install there) and whom
# the daemon runs as.
DAEMON_TEST_NAME=list
. "$(dirname "$0")/daemon_support.sh"
unset XSCREENSAVER_WINDOW MORVA_WINDOWS_DIR

"$CMAKE" --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; fail "cmake --install failed"; }
chmod -R a+rX "$WORK/prefix"
HELPER="$WORK/prefix/bin/morva-xscreensaver-add"
MODULE="$WORK/prefix/libexec/xscreensaver/morva"
[ -x "$HELPER" ] || fail "morva-xscreensaver-add is not installed"
ENTRY="  GL: \"morva!\" $MODULE --root	\\n\\"

HOME="$WORK/home"
FILE="$HOME/.xscreensaver"
mkdir "$HOME"
helper() { env HOME="$HOME" DISPLAY= "$HELPER" "$@" >"$WORK/helper.out" 2>&1; }
entries() { grep -cF "$MODULE --root" "$FILE"; }
# The lines of a programs list, the resource's own line left out.
list_of() {
    awk -v resource="$2" 'index($0, resource) == 1 { inside = 1; next }
                          inside { print } inside && !/\\$/ { exit }' "$1"
}

# No ~/.xscreensaver: the default list, whole, after the one new entry.
helper || fail "the helper failed without a ~/.xscreensaver"
[ -f "$FILE" ] || fail "no ~/.xscreensaver written"
[ "$(entries)" -eq 1 ] || fail "not one morva! entry in the new ~/.xscreensaver"
list_of "$FILE" programs: | head -n 1 | grep -qxF "$ENTRY" || fail "the first entry is not morva!'s: $(list_of "$FILE" programs: | head -n 1)"
list_of "$FILE" programs: | tail -n +2 >"$WORK/kept-list"
list_of "$DEFAULTS" '*programs:' >"$WORK/default-list"
[ -s "$WORK/default-list" ] || fail "no programs list in $DEFAULTS"
cmp -s "$WORK/kept-list" "$WORK/default-list" || fail "the default list is not kept whole"
ls "$HOME" | grep -q before-morva && fail "a copy was kept of a file that did not exist"

# Again: nothing changes.
cp "$FILE" "$WORK/first"
helper || fail "the second run failed"
cmp -s "$FILE" "$WORK/first" || fail "the second run changed ~/.xscreensaver"
grep -q "already lists morva!" "$WORK/helper.out" || fail "the second run did not say the entry is there"

# A file of the user's own, with other settings and a list: one line more,
# the old file kept.
cat >"$FILE" <<'END'
timeout:	0:10:00
programs:								      \
				maze --root				    \n\
  GL: 				superquadrics --root			    \n\

lock:		False
END
chmod 600 "$FILE"
cp "$FILE" "$WORK/own"
helper || fail "the helper failed on the user's own file"
[ "$(wc -l <"$FILE")" -eq $(($(wc -l <"$WORK/own") + 1)) ] || fail "not one line added: $(cat "$FILE")"
grep -vxF "$ENTRY" "$FILE" | cmp -s - "$WORK/own" || fail "more than the entry changed: $(cat "$FILE")"
sed -n 3p "$FILE" | grep -qxF "$ENTRY" || fail "the entry is not the list's first: $(cat "$FILE")"
cmp -s "$FILE.before-morva" "$WORK/own" || fail "the old file was not kept as .xscreensaver.before-morva"
[ "$(stat -c %a "$FILE")" = 600 ] || fail "the file's mode changed to $(stat -c %a "$FILE")"
ls -A "$HOME" | grep -q '\.new-' && fail "a temporary file was left: $(ls -A "$HOME")"
helper || fail "a run on the changed file failed"
[ "$(entries)" -eq 1 ] || fail "a run on the changed file added another entry"

# An entry for morva! of the user's own, disabled and by name only, counts.
printf 'programs:\t\\\n\t\tmaze --root \\n\\\n-  GL: "mine" morva --root --fps \\n\\\n\n' >"$FILE"
cp "$FILE" "$WORK/disabled"
helper || fail "the helper failed on a file with a disabled entry"
cmp -s "$FILE" "$WORK/disabled" || fail "a disabled morva! entry was not taken as there: $(cat "$FILE")"

# Settings but no list: they stay, the default list comes with the entry.
printf 'timeout:\t0:05:00\nlock:\t\tFalse\n' >"$FILE"
helper || fail "the helper failed on a file without a list"
head -n 2 "$FILE" | cmp -s - "$FILE.before-morva" || fail "the settings did not stay first"
[ "$(entries)" -eq 1 ] || fail "no entry added to a file without a list"
[ "$(list_of "$FILE" programs: | wc -l)" -eq $(($(wc -l <"$WORK/default-list") + 1)) ] ||
    fail "the default list did not come with the entry"

# The real daemon: started with no list of the user's own, it knows nothing
# of morva!; the helper, run as its user while it runs, restarts it, and
# selecting the first entry runs the installed module.
rm -f "$FILE" "$FILE.before-morva"
printf 'splash:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\nlock:\t\tFalse\nverbose:\tTrue\n' >"$FILE"
[ -n "$AS_USER" ] && chown -R "$DAEMON_USER:" "$HOME"
[ -n "${DISPLAY:-}" ] || fail "no display: run it under tools/with-xvfb.sh"
as_daemon_user() { env HOME="$HOME" $AS_USER "$@"; }
command_daemon() { as_daemon_user xscreensaver-command "$@" >>"$WORK/command.log" 2>&1; }
as_daemon_user xscreensaver -no-splash -verbose -log "$HOME/daemon.log" >/dev/null 2>&1 &
DAEMON_PID=$!
wait_for 600 "the daemon did not answer" command_daemon -time

as_daemon_user "$HELPER" >"$WORK/helper.out" 2>&1 || fail "the helper failed as the daemon's user"
grep -qE "restarted the xscreensaver daemon|asked the xscreensaver daemon to restart" "$WORK/helper.out" ||
    fail "the helper did not restart the daemon"
wait_for 600 "the restarted daemon did not answer" command_daemon -time
modules() { pgrep -f "^$MODULE --root" || true; }
module_runs() { [ -n "$(modules)" ]; }
command_daemon -select 1 || fail "xscreensaver-command -select 1 failed"
wait_for 400 "the daemon did not run the installed module for its entry" module_runs
PID=$(modules)
echo "the daemon runs: $(tr '\0' ' ' <"/proc/$PID/cmdline")"
command_daemon -deactivate || fail "xscreensaver-command -deactivate failed"
echo "PASS: morva-xscreensaver-add puts morva! first in the list and the daemon runs it"
