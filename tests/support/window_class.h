// Window classes for tests that need one of their own: the platform's class
// record filled for this program's module, and a procedure that handles
// nothing.
#pragma once

#include "platform/system.h"
#include "platform/window.h"

inline LResult ignoreMessages(WindowHandle, uint32_t, WParam, LParam)
{
    return 0;
}

inline WindowClass testWindowClass(const char* name, WindowProcedure procedure = ignoreMessages)
{
    WindowClass windowClass;
    windowClass.procedure = procedure;
    windowClass.instance = moduleHandle();
    windowClass.name = name;
    return windowClass;
}
