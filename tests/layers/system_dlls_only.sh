#!/bin/sh
# system_dlls_only.sh <objdump> <program.exe|.scr>: fails when the Windows
# program imports any DLL but Windows' own, naming it. A program that needs
# libstdc++-6.dll, libwinpthread-1.dll, libssp-0.dll or an SDL DLL beside it
# is no single file to put in the Windows directory: everything else must
# be linked in.
set -u
OBJDUMP=$1
PROGRAM=$2
# The system DLLs a saver may name (compared without case, as Windows does).
SYSTEM="kernel32.dll user32.dll gdi32.dll advapi32.dll msvcrt.dll opengl32.dll glu32.dll winmm.dll
shell32.dll ole32.dll imm32.dll version.dll"
imports=$("$OBJDUMP" -p "$PROGRAM" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$imports" ] || { echo "FAIL: $PROGRAM imports nothing: not a Windows program?" >&2; exit 1; }
status=0
for dll in $imports; do
    case " $(echo $SYSTEM) " in
    *" $dll "*) ;;
    *) echo "FAIL: $PROGRAM imports $dll, which is not part of Windows" >&2; status=1 ;;
    esac
done
[ $status -eq 0 ] && echo "$PROGRAM imports Windows' own DLLs only:" $imports
exit $status
