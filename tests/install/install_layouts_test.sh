#!/bin/sh
# Installs a build tree of its own, first with the default layout and then
# with a games layout (-DCMAKE_INSTALL_BINDIR=games
# -DCMAKE_INSTALL_DATADIR=share/games), each into a fresh temporary prefix,
# and checks it as a user would: every file where the layout puts it and the
# settings entry where the xscreensaver daemon looks; the man pages with the
# version; no path of the build tree in the installed binaries; the installed
# saver and module loading their own scene while the build tree's scene is
# moved away; and uninstall taking away every file and every directory the
# install created, the prefix itself when it made it, and nothing that was
# there before. The programs run on the X display in $DISPLAY.
#   install_layouts_test.sh <cmake> <source dir> <build tree> <version> <MORVA_WERROR>
set -u
CMAKE=$1
SOURCE=$2
TREE=$3
VERSION=$4
WERROR=$5
JOBS=4
WORK=$(mktemp -d "${TMPDIR:-/tmp}"/morva-layouts-XXXXXX)
LOG="$WORK/build.log"
SCENE="$TREE/data/###morva!_data###"
MOVED="$TREE/data/scene-moved-away"
PID=
cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null
    [ -d "$MOVED" ] && mv "$MOVED" "$SCENE"
    rm -rf "$WORK"
}
trap cleanup EXIT
unset MORVA_WINDOWS_DIR XSCREENSAVER_WINDOW

fail() {
    echo "FAIL ($LAYOUT layout): $*" >&2
    for f in "$LOG" "$WORK"/run.out "$WORK"/run.err; do
        [ -s "$f" ] && { echo "--- $f" >&2; tail -n 30 "$f" >&2; }
    done
    exit 1
}

# build <cmake options...>: (re)configures the tree and builds what install copies.
build() {
    "$CMAKE" -S "$SOURCE" -B "$TREE" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVA_BUILD_TESTS=OFF \
        -DMORVA_BUILD_BENCHMARKS=OFF "-DMORVA_WERROR=$WERROR" "$@" >>"$LOG" 2>&1 ||
        fail "configuring failed"
    "$CMAKE" --build "$TREE" -j "$JOBS" --target morva morva-xscreensaver morva-preview morva-idle morva_scene \
        >>"$LOG" 2>&1 || fail "the build failed"
}

# runs_on_installed_scene <what> <status> <program> <arguments...>: the
# installed program loads the scene from the installed data directory, keeps
# drawing and ends with <status> on SIGTERM (the saver exits 0, the module
# ends by the signal itself, 143, as the xscreensaver daemon expects).
runs_on_installed_scene() {
    what=$1
    expected=$2
    shift 2
    # The previous run's output goes first: the child truncates it only once
    # it has started, and its old "Successfully loaded" would be read too soon.
    rm -f "$WORK/run.out" "$WORK/run.err"
    (cd / && exec "$@") >"$WORK/run.out" 2>"$WORK/run.err" &
    PID=$!
    i=0
    # The saver shows its load log; the module, silent when all is well, is
    # known to be loading once it has entered the data directory.
    until { [ "$what" = saver ] && grep -qF "Successfully loaded" "$WORK/run.out"; } ||
          { [ "$what" = module ] && [ "$(readlink "/proc/$PID/cwd")" = "$WINDOWS_DIR" ]; }; do
        kill -0 "$PID" 2>/dev/null || fail "the installed $what ended without loading the scene"
        i=$((i + 1)); [ $i -gt 300 ] && fail "the installed $what did not load the scene"
        sleep 0.1
    done
    cwd=$(readlink "/proc/$PID/cwd")
    [ "$cwd" = "$WINDOWS_DIR" ] || fail "the installed $what loaded its scene from $cwd, not $WINDOWS_DIR"
    sleep 1
    kill -0 "$PID" 2>/dev/null || fail "the installed $what ended on its own"
    [ "$what" = module ] && [ -s "$WORK/run.out" ] && fail "the installed module wrote on standard output"
    kill -TERM "$PID"
    status=0
    wait "$PID" || status=$?
    PID=
    [ "$status" -eq "$expected" ] ||
        fail "the installed $what ended with $status on SIGTERM, expected $expected"
}

# check_layout <bin dir> <data dir> <prefix> <folder kept>: installs the tree
# as configured into <prefix> (under $WORK/root) and checks it. <folder kept>
# is made in the prefix before the install (none: the prefix is not there
# either); uninstall must leave exactly that.
check_layout() {
    BIN=$1
    DATA=$2
    PREFIX="$WORK/root/$3"
    KEPT=$4
    rm -rf "$WORK/root"
    mkdir "$WORK/root"
    [ "$KEPT" = none ] || mkdir -p "$PREFIX/$KEPT"
    "$CMAKE" --install "$TREE" --prefix "$PREFIX" >>"$LOG" 2>&1 || fail "cmake --install failed"

    for file in "$BIN/morva" "$BIN/morva-preview" libexec/xscreensaver/morva \
                "$DATA/morva/###morva!_data###/caustics.kvd" share/xscreensaver/config/morva.xml \
                share/man/man6/morva.6 share/man/man6/morva-preview.6 \
                share/applications/screensavers/morva.desktop; do
        [ -f "$PREFIX/$file" ] || fail "$file is not installed"
    done
    grep -qxF "Exec=$PREFIX/libexec/xscreensaver/morva --root" \
        "$PREFIX/share/applications/screensavers/morva.desktop" ||
        fail "morva.desktop does not run the installed module"
    for page in morva.6 morva-preview.6; do
        grep -q "^\.TH .* \"morva! $VERSION\"" "$PREFIX/share/man/man6/$page" ||
            fail "the man page $page does not show version $VERSION"
    done
    grep -qF "$PREFIX/$DATA/morva/###morva!_data###/" "$PREFIX/share/man/man6/morva.6" ||
        fail "morva.6 does not name the scene's installed place"
    grep -qF "<prefix>" "$PREFIX/share/man/man6/morva.6" && fail "morva.6 holds a <prefix> placeholder"

    tree_real=$(cd "$TREE" && pwd -P)
    for program in "$BIN/morva" "$BIN/morva-preview" libexec/xscreensaver/morva; do
        strings -a "$PREFIX/$program" | grep -F -e "$TREE" -e "$tree_real" >"$WORK/paths" &&
            fail "$program names the build tree: $(head -n 3 "$WORK/paths")"
    done

    WINDOWS_DIR=$(cd "$PREFIX/$DATA/morva" && pwd -P)
    mv "$SCENE" "$MOVED" || fail "the build tree's scene could not be moved away"
    runs_on_installed_scene saver 0 "$PREFIX/$BIN/morva" s
    runs_on_installed_scene module 143 "$PREFIX/libexec/xscreensaver/morva" -root
    mv "$MOVED" "$SCENE"

    "$CMAKE" --build "$TREE" --target uninstall >>"$LOG" 2>&1 || fail "uninstall failed"
    left=$(cd "$WORK/root" && find . -mindepth 1 | sort | tr '\n' ' ')
    if [ "$KEPT" = none ]; then
        [ -z "$left" ] || fail "uninstall left $left"
    else
        kept=$(cd "$WORK/root" && path=./$3/$KEPT && while [ "$path" != . ]; do echo "$path"; path=$(dirname "$path"); done | sort | tr '\n' ' ')
        [ "$left" = "$kept" ] || fail "after uninstall the prefix holds $left, expected only $kept"
    fi
    echo "PASS: $LAYOUT layout"
}

LAYOUT=default
build -UCMAKE_INSTALL_BINDIR -UCMAKE_INSTALL_DATADIR
# A prefix like /usr/local on a fresh system, its bin folder already there
# and empty.
check_layout bin share usr/local bin

LAYOUT=games
build -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games
# A prefix the install makes.
check_layout games share/games usr none
