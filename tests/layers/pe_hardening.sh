#!/bin/sh
# pe_hardening.sh <objdump> <program>: fails unless the Windows program is
# hardened as the build asks: loaded at a random address (a relocatable
# image, with 64-bit entropy) and with its data pages not executable. These
# are the PE counterparts of the ELF programs' relro and now.
set -u
HEADERS=$("$1" -p "$2") || exit 1
status=0
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    echo "$HEADERS" | grep -qw "$flag" || { echo "FAIL: $2 lacks $flag" >&2; status=1; }
done
[ $status -eq 0 ] && echo "$2: DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT"
exit $status
