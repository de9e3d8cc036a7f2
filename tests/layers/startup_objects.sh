#!/bin/sh
# startup_objects.sh <source root> <program...>: every global defined with
# MORVA_STARTUP in the sources is linked into every program. The libraries
# are plain static archives, so a start-up object that no code names would
# otherwise be left out of a program without a word. A program's own main.cpp
# may hold start-up objects of that program alone; they are not counted.
# NM names the nm that reads the programs (a cross build's own).
set -u
NM=${NM:-nm}
ROOT=$1
shift
NAMES=$(grep -rhoE --include='*.cpp' --exclude=main.cpp 'MORVA_STARTUP\([A-Z_]+\) +[A-Za-z_:<>]+ +[A-Za-z_]+' "$ROOT" |
        awk '{ print $NF }' | sort -u)
[ -n "$NAMES" ] || { echo "FAIL: no start-up objects found under $ROOT" >&2; exit 1; }
status=0
for program in "$@"; do
    symbols=$("$NM" -C --defined-only "$program" | awk '{ print $NF }' | sed 's/.*:://')
    for name in $NAMES; do
        echo "$symbols" | grep -qx "$name" ||
            { echo "FAIL: $program lacks the start-up object $name" >&2; status=1; }
    done
done
[ $status -eq 0 ] && echo "every program holds" $NAMES
exit $status
