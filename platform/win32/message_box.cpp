// The Win32 backend's message box: Windows' own, after the record on
// standard error that every backend leaves.
#include "platform/message_box.h"

#include "platform/win32/win32_internal.h"

int messageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style)
{
    if (text == nullptr)
        text = "";
    if (caption == nullptr)
        caption = "Error";
    recordMessageBox(text, caption);
    if (messageBoxDialogsOff())
        return IDOK;
    // The saver's window is topmost: a box without it as owner must be so too,
    // or it would open unseen beneath it.
    MessageBoxA(toHwnd(owner), text, caption, style | MB_TOPMOST | MB_SETFOREGROUND);
    return IDOK;
}
