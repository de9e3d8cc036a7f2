// A plain GL window: an X window with a double-buffered RGBA GLX context made
// current on it. Tests, the preview renderer and other programs that need a
// GL context of a known size use it; the saver's own full-screen window goes
// through the Win32-style layer instead.
// On Windows (platform/win32) it is a shown popup with a WGL context, for
// the suites that read pixels back under Wine.
#pragma once

#include "platform/gl_context.h"  // glProcAddress

struct GlWindow;  // opaque: the X display, window and GLX context

// Opens a mapped window of the given client size on $DISPLAY and makes its
// context current. Returns null (and writes why on standard error) when no
// display, visual or context can be had. Where the GL offers a visual alike
// in all else that swaps by copy, the window gets that one.
GlWindow* openGlWindow(int width, int height, const char* title);
// Whether the GL guarantees that the back buffer keeps the last frame across
// swaps (probed once when the window was opened).
bool glWindowKeepsBackBuffer(const GlWindow* window);
void swapGlWindow(GlWindow* window);
// Releases the context, destroys the window and closes the display.
void closeGlWindow(GlWindow* window);
