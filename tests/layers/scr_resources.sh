#!/bin/sh
# scr_resources.sh <windres> <morva.scr> <version>: fails unless the saver
# carries what Windows reads from a screen saver's file: string 1, the name
# the screen-saver settings list it by; its version; and a manifest that
# makes it DPI-aware, so that it draws every pixel of a high-resolution
# monitor instead of being stretched.
set -u
WINDRES=$1
PROGRAM=$2
VERSION=$3
RC=$("$WINDRES" --input "$PROGRAM" --output-format=rc 2>&1) || { echo "FAIL: $RC" >&2; exit 1; }
status=0
expect() { # expect <what> <fixed string>
    echo "$RC" | grep -qF -- "$2" || { echo "FAIL: $PROGRAM has no $1 ($2)" >&2; status=1; }
}
expect "settings name" '1, "morva!"'
expect "file version" "VALUE \"FileVersion\", \"$VERSION\""
expect "manifest" 'RT_MANIFEST'
expect "DPI awareness" 'PerMonitorV2'
[ $status -eq 0 ] && echo "$PROGRAM names itself morva!, version $VERSION, DPI-aware"
exit $status
