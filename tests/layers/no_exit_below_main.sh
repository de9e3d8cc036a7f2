#!/bin/sh
# no_exit_below_main.sh <library...>: no library of the system ends the
# process itself. A failure travels up as a status to the program's main,
# which returns its exit code, so every end destroys the global objects in
# their fixed order and a program's own locals (the preview's private X
# server, say) go too. The programs' main files are not in any library.
set -u
[ $# -gt 0 ] || { echo "FAIL: no libraries given" >&2; exit 1; }
status=0
for library in "$@"; do
    [ -f "$library" ] || { echo "FAIL: $library is missing" >&2; status=1; continue; }
    calls=$(nm -u "$library" | awk '{ print $NF }' | grep -xE 'exit|_exit|_Exit|quick_exit' | sort -u)
    if [ -n "$calls" ]; then
        echo "FAIL: $library calls" $calls >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "no library calls exit: $# checked"
exit $status
