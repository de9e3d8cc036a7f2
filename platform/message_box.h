// Message boxes: a small modal dialog showing a text under a caption, with
// one OK button: Windows' own MessageBox (platform/win32), or one of ours
// over X11 (platform/x11), as described here. Every box is also written as one line on standard
// error ("caption: text", the text's line breaks shown as " / "), so that
// what the user was told is on record even where no one can see a screen.
//
// MORVA_MESSAGEBOX=stderr in the environment turns the dialog off: the line
// is written and the call returns at once as if OK had been pressed. The same
// happens when no display can be opened. A request to end the program (a
// termination signal, see catchTerminationSignals) closes a box as if OK had
// been pressed, within half a second at most. Once the connection to the X
// server was lost (whose line on standard error is then the program's last
// word) a box shows and writes nothing and returns 0.
#pragma once

#include <cstdint>

#include "platform/messages.h"

constexpr uint32_t MB_OK = 0x00;
constexpr uint32_t MB_ICONHAND = 0x10;         // error
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;  // warning
constexpr uint32_t MB_ICONASTERISK = 0x40;     // information
constexpr uint32_t MB_ICONMASK = 0xF0;
constexpr int IDOK = 1;

// Shows the box and returns when it is closed (Enter, Escape, a click on OK
// at the bottom centre, or the window manager's close). A null caption reads
// "Error". The owner is accepted for form; the box is always top-level and
// stays above the caller's windows. Returns IDOK (0 after a lost connection).
int messageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style);

// What every backend's box does besides showing itself: the line on
// standard error, and whether MORVA_MESSAGEBOX=stderr turned the dialogs off.
void recordMessageBox(const char* text, const char* caption);
bool messageBoxDialogsOff();
