// morva.scr, the saver as Windows runs it: the screen-saver command line
// Windows passes ("/s", "/c:1234", "/p 1234") goes to the program morva's
// own entry (hosts/morva), and its status becomes the exit code.
#include "core/exit_code.h"
#include "hosts/morva/saver_main.h"

// The entry Windows calls for a program of the GUI subsystem (-mwindows).
// Its handles are not used, so it is declared with plain types: <windows.h>
// stays inside the platform's Win32 backend.
extern "C" int __stdcall WinMain(void* instance, void* previousInstance, char* commandLine,
                                 int show);

extern "C" int __stdcall WinMain(void*, void*, char* commandLine, int)
{
    return exitCodeNumber(saverMain(commandLine));
}
