#!/bin/sh
# morva-xscreensaver-add, installed into a temporary prefix, in hostile and
# careless homes. Each case of the table makes a home, runs the helper once
# and says what must hold afterwards: its exit status, a word of what it
# says, and the case's own check of the files. Then --remove after an add,
# on lists of every shape the helper writes into: the file comes back
# byte for byte. Both run twice: with the helper as installed, which
# exchanges names, and with its plain-rename way, taken where a file system
# cannot exchange them. Then the daemon's own way of rewriting
# ~/.xscreensaver (a new file renamed over it) at a random moment of the
# helper's work, in many runs: the daemon's write is never lost.
#   list_helper_hostile_test.sh <cmake> <build dir>
#   list_helper_hostile_test.sh --full-disk <helper> <work folder>   (inside a mount namespace of its own)
# Exits 77 (skipped) only when the daemon's defaults are not installed.
set -u
DEFAULTS=/etc/X11/app-defaults/XScreenSaver

fail() {
    echo "FAIL: $*" >&2
    [ -s "${OUT:-}" ] && { echo "--- what the helper said" >&2; cat "$OUT" >&2; }
    exit 1
}

# A list of the user's own, with settings around it, as the daemon writes
# one: each entry a line ending in \n\, an empty line closing the list.
own_list() {
    printf 'timeout:\t0:10:00\nprograms:\t\t\t\t\t\t\t\t      \\\n'
    printf '\t\t\t\tmaze --root\t\t\t\t    \\n\\\n'
    printf '  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n\n'
    printf 'lock:\t\tFalse\n'
}

# ---- A full disk: run inside a mount namespace of its own ------------------

# The home is a 1 MiB tmpfs, filled up once ~/.xscreensaver is there.
if [ "${1:-}" = --full-disk ]; then
    HELPER=$2
    HOME=$3/full-home
    mkdir -p "$HOME"
    mount -t tmpfs -o size=1m tmpfs "$HOME" || exit 77
    own_list >"$HOME/.xscreensaver"
    i=0
    while [ $i -lt 40 ]; do own_list >>"$HOME/.xscreensaver"; i=$((i + 1)); done
    cp "$HOME/.xscreensaver" "$3/full-before"
    dd if=/dev/zero of="$HOME/filler" bs=4k >/dev/null 2>&1
    env HOME="$HOME" DISPLAY= "$HELPER" >"$3/full-out" 2>&1
    echo $? >"$3/full-status"
    ls -A "$HOME" >"$3/full-listing"
    cmp -s "$HOME/.xscreensaver" "$3/full-before" && echo kept >"$3/full-kept"
    umount "$HOME"
    exit 0
fi

CMAKE=$1
BUILD=$2
[ -f "$DEFAULTS" ] || { echo "SKIP: no $DEFAULTS (tools/setup.sh installs xscreensaver)"; exit 77; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/morva-list-hostile-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
"$CMAKE" --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; fail "cmake --install failed"; }
HELPER="$WORK/prefix/bin/morva-xscreensaver-add"
MODULE="$WORK/prefix/libexec/xscreensaver/morva"
OUT="$WORK/out"
HOME="$WORK/home"
FILE="$HOME/.xscreensaver"
BACKUP="$FILE.before-morva"

# helper <option...>: one run in $HOME; its status in $STATUS.
helper() {
    STATUS=0
    env HOME="$HOME" DISPLAY= "$HELPER" "$@" >"$OUT" 2>&1 || STATUS=$?
}
entries() { grep -cF "$MODULE --root" "$FILE"; }
# stray_files: what the helper may have left of its own next to the file.
stray_files() { ls -A "$HOME" | grep -E '\.(new|read)-' || true; }
fingerprint() { stat -c '%i %a %s %Y' "$1"; md5sum <"$1"; }

# ---- The table: hostile homes ----------------------------------------------

# Each case: make_<case> prepares $HOME, check_<case> looks at it after the run.

# The copy of the old file goes where a link points to a file of the user's.
make_backup_link() {
    own_list >"$FILE"
    echo "the user's precious file" >"$HOME/precious"
    ln -s precious "$BACKUP"
    own_list >"$WORK/before"
}
check_backup_link() {
    [ "$(cat "$HOME/precious")" = "the user's precious file" ] || fail "the backup was written through the link"
    [ -f "$BACKUP" ] && [ ! -L "$BACKUP" ] || fail "the link was not replaced by the copy"
    cmp -s "$BACKUP" "$WORK/before" || fail "the copy is not the old file"
    [ "$(entries)" -eq 1 ] || fail "the entry was not added"
}

# Where the copy goes there is a folder: nothing changes.
make_backup_folder() {
    own_list >"$FILE"
    mkdir "$BACKUP"
    fingerprint "$FILE" >"$WORK/before"
}
check_backup_folder() {
    fingerprint "$FILE" | cmp -s - "$WORK/before" || fail "the file changed"
    [ -z "$(ls -A "$BACKUP")" ] || fail "something was put into the folder"
}

# A ~/.xscreensaver its user made read-only, to add to and to remove from.
make_read_only() {
    own_list >"$FILE"
    chmod 444 "$FILE"
    fingerprint "$FILE" >"$WORK/before"
}
check_read_only() {
    fingerprint "$FILE" | cmp -s - "$WORK/before" || fail "the read-only file was replaced or changed"
    [ ! -e "$BACKUP" ] || fail "a copy was made of a file that was not changed"
}
make_read_only_listed() {
    own_list | sed "3i\\  GL: \"morva!\" $MODULE --root\t\\\\n\\\\" >"$FILE"
    chmod 444 "$FILE"
    fingerprint "$FILE" >"$WORK/before"
}
check_read_only_listed() { check_read_only; }

# A ~/.xscreensaver that is a link into a dotfiles folder: the target changes
# and the link stays.
make_file_link() {
    mkdir "$HOME/dotfiles"
    own_list >"$HOME/dotfiles/xscreensaver"
    ln -s dotfiles/xscreensaver "$FILE"
}
check_file_link() {
    [ -L "$FILE" ] || fail "the link was replaced"
    grep -qF "$MODULE --root" "$HOME/dotfiles/xscreensaver" || fail "the target did not get the entry"
    [ -f "$HOME/dotfiles/xscreensaver.before-morva" ] || fail "no copy of the old target beside it"
}

# case | options | exit status | what it says (a grep -E pattern)
CASES='
backup_link     |          | 0 | added morva!.*the link that was there, to precious, was replaced
backup_folder   |          | 1 | before-morva is a folder.*nothing changed
read_only       |          | 1 | is read-only: left as it is
read_only_listed| --remove | 1 | is read-only: left as it is
file_link       |          | 0 | added morva! to the list in .*/dotfiles/xscreensaver
'
# hostile_homes <way>: the table's cases, for the helper in $HELPER.
hostile_homes() {
    echo "$CASES" | while IFS='|' read -r name options status says; do
        name=$(echo $name)
        [ -n "$name" ] || continue
        rm -rf "$HOME"
        mkdir "$HOME"
        "make_$name"
        helper $options
        [ "$STATUS" -eq "$status" ] || fail "$name: exit status $STATUS, not $status"
        grep -qE "$(echo $says)" "$OUT" || fail "$name: it did not say '$(echo $says)'"
        "check_$name"
        [ -z "$(stray_files)" ] || fail "$name: left $(stray_files)"
        echo "ok: $name ($1)"
    done || exit 1
}

# The full disk, where a tmpfs can be mounted in a namespace of our own.
if [ "$(id -u)" -eq 0 ]; then
    namespace="unshare --mount --propagation private"
else
    namespace="unshare --user --map-root-user --mount"
fi
if $namespace true 2>/dev/null; then
    rm -f "$WORK/full-status"
    $namespace sh "$0" --full-disk "$HELPER" "$WORK"
    if [ -f "$WORK/full-status" ]; then
        OUT="$WORK/full-out"
        [ "$(cat "$WORK/full-status")" -eq 1 ] || fail "full disk: exit status $(cat "$WORK/full-status"), not 1"
        grep -q "is full: cannot write" "$OUT" || fail "full disk: it did not say the disk is full"
        [ -f "$WORK/full-kept" ] || fail "full disk: ~/.xscreensaver changed"
        grep -E '\.(new|read)-' "$WORK/full-listing" && fail "full disk: a temporary file was left"
        echo "ok: full disk"
    else
        echo "skipped: full disk (no tmpfs can be mounted here)"
    fi
else
    echo "skipped: full disk (no mount namespace can be had here)"
fi

# ---- --remove gives back the file as it was before the add -------------------

# Lists of each shape the add writes into: the daemon's own, one whose
# resource line holds the only entry, an empty one, one ending on its
# resource line's continuation.
remove_shapes() {
    echo "==== daemon-written"
    own_list
    echo "==== entry-on-resource-line"
    printf 'programs:\tmaze --root\nlock:\tFalse\n'
    echo "==== empty"
    printf 'programs:\nlock:\tFalse\n'
    echo "==== last-entry-ends-the-list"
    printf 'programs:\t\\\n\tmaze --root \\n\\\n\tgears --root \\n\n'
}
remove_shapes | awk -v dir="$WORK" '/^==== / { name = dir "/shape-" $2; next } { print > name }'
# remove_round_trips <way>: each shape, added to and removed from.
remove_round_trips() {
    for shape in "$WORK"/shape-*; do
        rm -rf "$HOME"
        mkdir "$HOME"
        cp "$shape" "$FILE"
        chmod 640 "$FILE"
        helper || fail "$(basename "$shape"): the add failed"
        [ "$(entries)" -eq 1 ] || fail "$(basename "$shape"): no entry added"
        cp "$FILE" "$WORK/added"
        helper --remove || fail "$(basename "$shape"): --remove failed"
        grep -q "took morva! out of the list" "$OUT" || fail "$(basename "$shape"): --remove did not say so"
        cmp -s "$FILE" "$shape" || fail "$(basename "$shape"): after --remove the file is
    $(cat "$FILE")
    not
    $(cat "$shape")"
        [ "$(stat -c %a "$FILE")" = 640 ] || fail "$(basename "$shape"): the mode changed"
        cmp -s "$BACKUP" "$WORK/added" || fail "$(basename "$shape"): the copy is not the file before --remove"
        helper --remove || fail "$(basename "$shape"): a second --remove failed"
        grep -q "lists no morva! entry; nothing changed" "$OUT" || fail "$(basename "$shape"): the second --remove did not say there is nothing to remove"
        cmp -s "$FILE" "$shape" || fail "$(basename "$shape"): the second --remove changed the file"
        echo "ok: --remove after the add, $(basename "$shape") ($1)"
    done
}
# Without a list of the user's own, the add brought the default list: --remove
# leaves that list whole, without the entry, and the user's settings.
rm -rf "$HOME"
mkdir "$HOME"
printf 'lock:\t\tFalse\n' >"$FILE"
helper && helper --remove || fail "add and --remove on a file without a list failed"
[ "$(head -n 1 "$FILE")" = "$(printf 'lock:\t\tFalse')" ] || fail "the user's setting did not stay"
grep -qF "$MODULE" "$FILE" && fail "the entry is still there after --remove"
grep -q '^programs:' "$FILE" || fail "the default list went too"

# The helper as installed, then its plain-rename way.
INSTALLED=$HELPER
PLAIN="$WORK/prefix/bin/morva-xscreensaver-add-plain"
sed "s/^RENAMEAT2=.*/RENAMEAT2=''/" "$INSTALLED" >"$PLAIN"
chmod 755 "$PLAIN"
for way in exchange plain-rename; do
    case $way in exchange) HELPER=$INSTALLED ;; *) HELPER=$PLAIN ;; esac
    hostile_homes "$way"
    remove_round_trips "$way"
done
HELPER=$INSTALLED

# ---- The daemon's rewrite during the helper's work ---------------------------

# rewrite <seconds>: after that long, a new ~/.xscreensaver, as the daemon
# writes it (its own file renamed over the old one), with a mark of its own.
rewrite() {
    sleep "$1"
    { own_list; echo "fade:		True"; echo "! rewritten $2"; } >"$FILE.daemon-tmp"
    mv -f "$FILE.daemon-tmp" "$FILE"
}
rm -rf "$HOME"
mkdir "$HOME"
# The helper's own time on this machine, which the rewrites fall within.
own_list >"$FILE"
started=$(date +%s%N)
helper || fail "a run before the rewrites failed"
span=$((($(date +%s%N) - started) / 1000))   # microseconds
lost=0
retried=0
run=1
while [ $run -le 100 ]; do
    own_list >"$FILE"
    delay=$(awk -v seed="$run$$" -v span="$span" 'BEGIN { srand(seed); printf "%.6f", rand() * span / 1e6 }')
    rewrite "$delay" "$run" &
    writer=$!
    helper
    wait $writer
    if ! grep -qx "! rewritten $run" "$FILE"; then
        lost=$((lost + 1))
    fi
    case $STATUS in
    0) grep -qx "! rewritten $run" "$FILE" && [ "$(entries)" -eq 1 ] && retried=$((retried + 1)) ;;
    1) grep -q "gave up" "$OUT" || fail "rewrite run $run: the helper failed: $(cat "$OUT")" ;;
    esac
    run=$((run + 1))
done
echo "rewrites during a helper's ${span} us: $lost of 100 lost; $retried ended with both the rewrite and the entry"
[ $lost -eq 0 ] || fail "the helper lost $lost of 100 rewrites by the daemon"
[ -z "$(stray_files)" ] || fail "rewrites: left $(stray_files)"
echo "PASS: morva-xscreensaver-add in hostile homes"
