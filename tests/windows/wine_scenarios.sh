#!/bin/sh
# The Windows saver and its installer as a Windows user meets them, under
# Wine, in the prefix and on the display that tools/with-wine.sh gives
# (WINEPREFIX, DISPLAY, MORVA_WINDOWS_DIR_UNIX). ctest runs the cases in
# this order, the first and the last as its fixture around the others:
#   install            the silent install lays exactly the built files and makes
#                      morva! the current saver; /KEEPSAVER leaves the user's;
#                      a second install is a reinstall
#   saver <args> <end> the installed saver covers the screen with the lit,
#                      moving scene (judged on screenshots), then <end> (escape,
#                      click, travel, alt-f4) ends it with 0
#   about <args>       the about box, with its caption and text, Return: 0
#   preview            /p 1234 ends at once with 0
#   missing            no scene folder: the message, Return: 1
#   damaged            an image that is not one: its load log line, the
#                      message, Return: 1
#   uninstall          the silent uninstall keeps a file the user added and one
#                      the user changed, removes the rest and gives the user's
#                      screen saver back; then, installed again and uninstalled
#                      by hand, the uninstaller names what it kept
#   wine_scenarios.sh <case> [<args>...]
# Settings from ctest: MORVA_SETUP (the installer), MORVA_PROBE
# (dialog_probe.exe), MORVA_BUILT_SCR and MORVA_BUILT_WINDOWS_DIR (what the
# installer was made from) and MORVA_ABOUT_TEXT (the about box's text, with
# \n for its line breaks); MORVA_WINE_SCREENSHOT, where a saver case keeps its
# second screenshot, when set.
set -u
CASE=$1
shift
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -n "${WINEPREFIX:-}" ] && [ -n "${MORVA_WINDOWS_DIR_UNIX:-}" ] ||
    fail "no Wine prefix: run the tests under tools/with-wine.sh"
WIN=$MORVA_WINDOWS_DIR_UNIX
DATA="$WIN/###morva!_data###"
SAVER="$WIN/morva.scr"
DESKTOP='HKCU\Control Panel\Desktop'
UNINSTALL_ENTRY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\morva'
# What the user had chosen before installing: given back by the uninstall.
USERS_SAVER='C:\windows\system32\mine.scr'
USERS_ACTIVE=0
# Real message boxes: the Linux tests' setting would turn them into lines.
unset MORVA_MESSAGEBOX
WORK=$(mktemp -d "${TMPDIR:-/tmp}"/morva-wine-scenario-XXXXXX)
pid=
restore=
cleanup() {
    # A saver left running would cover the display for the cases that follow.
    [ -z "$pid" ] || kill "$pid" 2>/dev/null
    [ -z "$restore" ] || eval "$restore"
    rm -rf "$WORK"
}
trap cleanup EXIT

# registry_value <key> <name>: the value's data, nothing when it is not set.
registry_value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# wait_for_end <seconds>: waits for the saver started last; its exit status.
wait_for_end() {
    i=0
    while kill -0 "$pid" 2>/dev/null; do
        i=$((i + 1))
        [ $i -le $(($1 * 10)) ] || fail "still running $1 s after the end was asked for"
        sleep 0.1
    done
    status=0
    wait "$pid" || status=$?
    pid=
    return $status
}

# start_saver <args>: the installed saver, with <args> split into words as a
# command line is (nothing for an empty one).
start_saver() {
    # shellcheck disable=SC2086
    wine "$SAVER" $1 >"$WORK/out" 2>"$WORK/err" &
    pid=$!
}

# ---- Installing and uninstalling ----

install() {
    wine reg add "$DESKTOP" /v SCRNSAVE.EXE /d "$USERS_SAVER" /f >/dev/null 2>&1 &&
        wine reg add "$DESKTOP" /v ScreenSaveActive /d "$USERS_ACTIVE" /f >/dev/null 2>&1 ||
        fail "cannot set the user's screen saver"

    wine "$MORVA_SETUP" /S /KEEPSAVER || fail "the silent install with /KEEPSAVER failed"
    cmp "$MORVA_BUILT_SCR" "$SAVER" || fail "morva.scr is not the built one"
    diff -r "$MORVA_BUILT_WINDOWS_DIR/###morva!_data###" "$DATA" || fail "the scene folder is not the built one"
    [ -f "$WIN/morva-uninstall.exe" ] || fail "no uninstaller"
    registry_value "$UNINSTALL_ENTRY" UninstallString | grep -qF 'C:\windows\morva-uninstall.exe' ||
        fail "no Add/Remove Programs entry"
    [ "$(registry_value "$DESKTOP" SCRNSAVE.EXE)" = "$USERS_SAVER" ] ||
        fail "/KEEPSAVER changed the current screen saver"

    # Then as a user installs it, twice: the second install must not take
    # morva! itself for the saver to give back.
    for round in 1 2; do
        wine "$MORVA_SETUP" /S || fail "silent install $round failed"
        [ "$(registry_value "$DESKTOP" SCRNSAVE.EXE)" = 'C:\windows\morva.scr' ] ||
            fail "install $round did not make morva! the current screen saver"
        [ "$(registry_value "$DESKTOP" ScreenSaveActive)" = 1 ] || fail "install $round left the screen saver off"
    done
    cmp "$MORVA_BUILT_SCR" "$SAVER" || fail "the reinstalled morva.scr is not the built one"
}

# The uninstaller goes on from a copy of itself and returns at once; its
# last step removes it from the Windows directory.
wait_for_uninstaller() {
    i=0
    while [ -e "$WIN/morva-uninstall.exe" ]; do
        i=$((i + 1))
        [ $i -le 600 ] || fail "the uninstaller did not finish within a minute"
        sleep 0.1
    done
}

uninstall() {
    # The second image of the pool, changed by the user, and a file of their own.
    edited=$(sed -n '3s/,.*//p' "$WIN/$(head -n 1 "$DATA/caustics.kvd" | tr -d '\r')" | tr -d '\r')
    [ -f "$WIN/$edited" ] || fail "the texture pool names no second image"
    printf 'retouched' >>"$WIN/$edited"
    echo "the user's own" >"$DATA/my notes.txt"

    wine 'C:\windows\morva-uninstall.exe' /S || fail "the silent uninstall failed"
    wait_for_uninstaller
    [ ! -e "$SAVER" ] || fail "morva.scr is still there"
    left=$(cd "$DATA" 2>/dev/null && ls -A | LC_ALL=C sort)
    expected=$(printf '%s\n' "$(basename "$edited")" "my notes.txt" | LC_ALL=C sort)
    [ "$left" = "$expected" ] || fail "the scene folder holds
$left
expected
$expected"
    [ "$(cat "$DATA/my notes.txt")" = "the user's own" ] || fail "the user's file changed"
    ! wine reg query "$UNINSTALL_ENTRY" >/dev/null 2>&1 || fail "the Add/Remove Programs entry is still there"
    [ "$(registry_value "$DESKTOP" SCRNSAVE.EXE)" = "$USERS_SAVER" ] ||
        fail "the user's screen saver was not given back"
    [ "$(registry_value "$DESKTOP" ScreenSaveActive)" = "$USERS_ACTIVE" ] ||
        fail "the user's screen saver setting was not given back"

    # Uninstalled by hand, it says what it kept: its confirmation page and its
    # last page each take Return, the message about the kept files between.
    wine "$MORVA_SETUP" /S || fail "the silent install after the uninstall failed"
    printf 'retouched' >>"$WIN/$edited"
    wine 'C:\windows\morva-uninstall.exe' >/dev/null 2>&1 &
    wine "$MORVA_PROBE" 60 "Uninstall morva!" >/dev/null || fail "no uninstaller window"
    xdotool key Return
    wine "$MORVA_PROBE" 60 "These were kept" | tr -d '\r' >"$WORK/box" || { cat "$WORK/box"; fail "no message about the kept files"; }
    cat "$WORK/box"
    for named in "$(basename "$edited") (changed after the install)" "my notes.txt"; do
        grep -qF "$named" "$WORK/box" || fail "the message about the kept files does not name $named"
    done
    xdotool key Return
    wine "$MORVA_PROBE" 60 "Completed" >/dev/null || fail "the uninstaller did not finish"
    xdotool key Return
    wait_for_uninstaller
    left=$(cd "$DATA" 2>/dev/null && ls -A | LC_ALL=C sort)
    [ "$left" = "$expected" ] || fail "after the uninstall by hand the scene folder holds
$left"
    [ "$(registry_value "$DESKTOP" SCRNSAVE.EXE)" = "$USERS_SAVER" ] ||
        fail "the uninstall by hand did not give the user's screen saver back"
}

# ---- The running saver ----

# Mean and spread of the grey levels (0..1), colour count, and the count of
# pixels of the root window's own colour, in one screenshot. The saver's
# window is one row short of the screen's height by design (as on Linux: the
# saver's own proportions), so that row is not counted.
ROOT_COLOUR='#ff00ff'
measure() {
    convert "$1" -format "%[fx:mean] %[fx:standard_deviation] %k " info: &&
        convert "$1" -gravity south -chop 0x1 +repage \
            -fill black +opaque "$ROOT_COLOUR" -fill white -opaque "$ROOT_COLOUR" \
            -format "%[fx:round(mean*w*h)]" info:
}

# The scene as the X11 tests judge it: lit, not flat, and textured by the
# caustics (flat-shaded surfaces and trails give a couple of thousand colours
# at most, the texture over ten thousand); and nothing of the root window.
looks_like_the_scene() {
    awk -v m="$1" -v s="$2" -v k="$3" -v r="$4" 'BEGIN { exit !(m > 0.02 && s > 0.02 && k > 2000 && r == 0) }'
}

saver() {
    end=$2
    # The root window in a colour the scene never has: any of it left in a
    # screenshot is screen the saver does not cover.
    xsetroot -solid "$ROOT_COLOUR" || fail "cannot paint the root window"
    xdotool mousemove 500 400
    start_saver "$1"
    i=0
    while :; do
        sleep 1
        i=$((i + 1))
        kill -0 "$pid" 2>/dev/null || { cat "$WORK/out" "$WORK/err"; fail "the saver ended on its own"; }
        import -window root "$WORK/first.png" || fail "no screenshot"
        set -- $(measure "$WORK/first.png")
        looks_like_the_scene "$@" && break
        [ $i -lt 60 ] || break
    done
    echo "screenshot after $i s: mean $1, standard deviation $2, $3 colours, $4 pixels of the root window"
    looks_like_the_scene "$@" || fail "the screen does not show the scene over all of it"
    sleep 0.5
    import -window root "$WORK/second.png" || fail "no second screenshot"
    moved=$(compare -metric AE "$WORK/first.png" "$WORK/second.png" null: 2>&1)
    [ "${moved%% *}" -gt 1000 ] 2>/dev/null || fail "the scene does not move: $moved pixels changed in 0.5 s"
    [ -z "${MORVA_WINE_SCREENSHOT:-}" ] || cp "$WORK/second.png" "$MORVA_WINE_SCREENSHOT"

    case "$end" in
    escape) xdotool key Escape ;;
    click) xdotool click 1 ;;
    alt-f4) xdotool key alt+F4 ;;
    travel)
        # The first move the saver sees only records where the cursor is
        # (Wine sends one as the window appears); then 60 across and 40 down
        # are 100 pixels, which is not more than 100: one more ends it.
        eval "$(xdotool getmouselocation --shell)"
        xdotool mousemove $((X + 60)) "$Y"
        sleep 0.3
        xdotool mousemove $((X + 60)) $((Y + 40))
        sleep 1
        kill -0 "$pid" 2>/dev/null || fail "100 pixels of mouse travel ended the saver"
        xdotool mousemove $((X + 61)) $((Y + 40))
        ;;
    *) fail "unknown end $end" ;;
    esac
    wait_for_end 20 || fail "exit status $? after $end, expected 0"
}

# ---- Message boxes ----

# message_box <args> <caption> <text> <exit status>: the saver started with
# <args> shows one box with that caption and text; Return closes it, and the
# saver ends with <exit status>.
message_box() {
    start_saver "$1"
    wine "$MORVA_PROBE" 60 | tr -d '\r' >"$WORK/box" || { cat "$WORK/box"; fail "no message box for '$1'"; }
    cat "$WORK/box"
    grep -qxF "caption=$2" "$WORK/box" || fail "the box's caption is not '$2'"
    grep -qxF "Static=$3" "$WORK/box" || fail "the box's text is not '$3'"
    xdotool key Return
    status=0
    wait_for_end 20 || status=$?
    [ "$status" -eq "$4" ] || fail "exit status $status after the box, expected $4"
}

about() {
    message_box "${1:-}" "" "$MORVA_ABOUT_TEXT" 0
}

preview() {
    start_saver "/p 1234"
    wait_for_end 20 || fail "exit status $? for /p 1234, expected 0"
}

missing() {
    mv "$DATA" "$DATA.away" || fail "cannot move the scene folder away"
    restore='mv "$DATA.away" "$DATA"'
    message_box /s "" "erreur : datas untrouvable" 1
    cat "$WORK/out"
    grep -qF 'Cannot open file"###morva!_data###/caustics.kvd"' "$WORK/out" ||
        fail "the load log does not name the missing scene file"
}

damaged() {
    image=$(sed -n '2s/,.*//p' "$WIN/$(head -n 1 "$DATA/caustics.kvd" | tr -d '\r')" | tr -d '\r')
    [ -f "$WIN/$image" ] || fail "the texture pool names no image"
    cp "$WIN/$image" "$WORK/image" || fail "cannot keep the image"
    restore='cp "$WORK/image" "$WIN/$image"'
    printf 'BM this was an image once' >"$WIN/$image"
    message_box /s "" "erreur : datas untrouvable" 1
    cat "$WORK/out"
    tr -d '\r' <"$WORK/out" | grep -qxF "Error: cannot load image '$image'" ||
        fail "the load log has no line for the damaged image"
}

case "$CASE" in
install | uninstall | saver | about | preview | missing | damaged) "$CASE" "$@" ;;
*) fail "unknown case $CASE" ;;
esac
echo "PASS: $CASE $*"
