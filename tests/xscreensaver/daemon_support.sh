# Sourced by the tests that run the real xscreensaver daemon, after they
# have defined fail() and set DAEMON_TEST_NAME.
#
# WORK is the test's folder: not $TMPDIR, as the daemon runs as another user,
# who must reach what the test puts there. It goes at exit, after the daemon
# (DAEMON_PID, once started) has been ended.
WORK=$(mktemp -d "/tmp/morva-$DAEMON_TEST_NAME-XXXXXX")
chmod 755 "$WORK"
DAEMON_PID=
cleanup() {
    [ -n "$DAEMON_PID" ] && kill "$DAEMON_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# The daemon refuses to run as root: this sets AS_USER to the command prefix that runs a command as
# an unprivileged user when we are root (empty otherwise), and DAEMON_USER
# to that user's name (empty when we are not root). Calls fail() when no
# such user can be had.
AS_USER=
DAEMON_USER=
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null 2>&1 || fail "setpriv (util-linux) is missing"
    DAEMON_USER=nobody
    if ! id -u "$DAEMON_USER" >/dev/null 2>&1; then
        DAEMON_USER=morva-test
        id -u "$DAEMON_USER" >/dev/null 2>&1 || useradd --system --no-create-home "$DAEMON_USER" ||
            fail "cannot create an unprivileged user"
    fi
    AS_USER="setpriv --reuid=$(id -u "$DAEMON_USER") --regid=$(id -g "$DAEMON_USER") --clear-groups"
    echo "the daemon runs as $DAEMON_USER"
fi

# wait_for <tenths of a second> <what> <command...>
# Each wait ends as soon as its condition holds. The daemon's own start and
# its launching of a module are out of the module's hands and can take tens
# of seconds on a loaded runner, so those waits are long; the waits for the
# module's own doings are as short as a user would tolerate.
wait_for() {
    tenths=$1 what=$2
    shift 2
    i=0
    until "$@"; do
        i=$((i + 1)); [ $i -gt "$tenths" ] && fail "$what within $((tenths / 10)) s"
        sleep 0.1
    done
}
