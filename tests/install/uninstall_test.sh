#!/bin/sh
# Uninstall takes away only what the install made: with the project's own
# install records (through a small project of the same layout,
# uninstall_fixture/), into a prefix whose path holds a space, '[1]', ';',
# '*' and '?' and that already holds files of the user's, one of them where
# the install puts its settings entry. Installed twice (a reinstall keeps
# its files its own), one installed file then edited by the user: uninstall
# keeps the user's files, the replaced one and the edited one, says why for
# each, and leaves nothing else the install made. A staged install into a
# prefix it creates is then undone to the last directory. A prefix or
# DESTDIR holding a newline, which the records cannot keep, is refused
# before anything is copied.
#   uninstall_test.sh <cmake> <source dir>
set -u
CMAKE=$1
SOURCE=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}"/morva-uninstall-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
TREE="$WORK/tree"
LOG="$WORK/log"

fail() {
    echo "FAIL: $*" >&2
    [ -s "$LOG" ] && { echo "--- last output" >&2; tail -n 40 "$LOG" >&2; }
    exit 1
}

"$CMAKE" -S "$SOURCE/tests/install/uninstall_fixture" -B "$TREE" "-DMORVA_SOURCE_DIR=$SOURCE" >"$LOG" 2>&1 ||
    fail "configuring the fixture failed"

# listing <directory>: everything under it, one relative path a line, sorted.
listing() {
    (cd "$1" && find . -mindepth 1 | LC_ALL=C sort)
}

# Paths the records cannot keep, a newline in the prefix or in DESTDIR:
# refused before anything is copied, so nothing is left to undo.
#   destdir | prefix (both under $WORK/refused; \n is a newline)
REFUSED="$WORK/refused"
printf '%s\n' '| p/nl\nx' 'stage\nnl | p' | while IFS='|' read -r destdir prefix; do
    destdir=$(printf "$(echo $destdir)")
    prefix=$(printf "$(echo $prefix)")
    mkdir "$REFUSED"
    status=0
    (cd "$REFUSED" && DESTDIR=${destdir:+$REFUSED/$destdir} "$CMAKE" --install "$TREE" --prefix "$REFUSED/$prefix") \
        >"$LOG" 2>&1 || status=$?
    [ $status -ne 0 ] || fail "an install into '$destdir' '$prefix' did not fail"
    # CMake wraps the message's lines where it likes.
    tr -s ' \n' '  ' <"$LOG" | grep -q "holds a newline" || fail "the refusal of '$destdir' '$prefix' does not say why"
    [ -z "$(listing "$REFUSED")" ] || fail "the refused install into '$destdir' '$prefix' made $(listing "$REFUSED")"
    ls "$TREE"/uninstall_*.txt >/dev/null 2>&1 && fail "the refused install into '$destdir' '$prefix' wrote records"
    rmdir "$REFUSED"
done || exit 1

PREFIX="$WORK/user's p[1] x;y*?"
mkdir -p "$PREFIX/bin" "$PREFIX/share/xscreensaver/config"
echo "the user's own" >"$PREFIX/mine [2].txt"
echo "the user's tool" >"$PREFIX/bin/own-tool"
echo "the user's entry" >"$PREFIX/share/xscreensaver/config/morva.xml"
# Older than the fixture's own, or install would take it for up to date.
touch -d 2001-01-01 "$PREFIX/share/xscreensaver/config/morva.xml"
before=$(listing "$PREFIX")

for round in 1 2; do
    "$CMAKE" --install "$TREE" --prefix "$PREFIX" >"$LOG" 2>&1 || fail "install $round failed"
done
SCENE="$PREFIX/share/morva/###morva!_data###"
for file in bin/morva libexec/xscreensaver/morva share/man/man6/morva.6; do
    [ -f "$PREFIX/$file" ] || fail "$file is not installed"
done
for name in "plain.txt" "semi;colon.txt" "open[1.txt" "star*query?.txt" "close].txt" "two words.txt"; do
    [ -f "$SCENE/$name" ] || fail "the scene file '$name' is not installed"
done
echo "edited by the user" >>"$SCENE/open[1.txt"

"$CMAKE" --build "$TREE" --target uninstall >"$LOG" 2>&1 || fail "uninstall failed"
grep -qF "Kept $PREFIX/share/xscreensaver/config/morva.xml: it was there before the install" "$LOG" ||
    fail "uninstall does not say it kept the settings entry that was there before"
grep -qF "Kept $SCENE/open[1.txt: it changed after the install" "$LOG" ||
    fail "uninstall does not say it kept the edited scene file"
left=$(listing "$PREFIX")
expected=$(printf '%s\n' "$before" "./share/morva" "./share/morva/###morva!_data###" \
               "./share/morva/###morva!_data###/open[1.txt" | LC_ALL=C sort)
[ "$left" = "$expected" ] || fail "after uninstall the prefix holds
$left
expected
$expected"
grep -qx "the user's entry" "$PREFIX/share/xscreensaver/config/morva.xml" &&
    fail "the install did not replace the settings entry"
[ "$(cat "$PREFIX/mine [2].txt")" = "the user's own" ] || fail "the user's file changed"

# Staged, into a prefix that does not exist yet: nothing is left at all.
STAGE="$WORK/stage [s];*"
mkdir "$STAGE"
DESTDIR="$STAGE" "$CMAKE" --install "$TREE" --prefix "/opt/m[1] x" >"$LOG" 2>&1 || fail "the staged install failed"
[ -f "$STAGE/opt/m[1] x/share/morva/###morva!_data###/semi;colon.txt" ] || fail "the staged install is not in the stage"
"$CMAKE" --build "$TREE" --target uninstall >"$LOG" 2>&1 || fail "the staged uninstall failed"
left=$(listing "$STAGE")
[ -z "$left" ] || fail "the staged uninstall left $left"
echo "PASS"
