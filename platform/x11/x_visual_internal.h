// Visuals: one looked up by its id, and the RGBA GL visual a plain window
// (the host window's own, the GL test window) draws with. The saver's
// window chooses by pixel-format descriptor instead (gl_context.h), and
// takes the same copy-swap twin (swap_method_internal.h) of what it chose. Internal
// to platform/: it exposes X types.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The visual of that id on the screen; false when there is none.
bool findVisual(Display* display, int screen, VisualID id, XVisualInfo& visual);

enum class RgbaBuffering {
    DoubleOnly,      // a double-buffered visual or none
    DoubleOrSingle,  // single-buffered when the display has no double-buffered one
};

// A GL visual with at least 8 bits of red, green and blue, double-buffered
// where the request or the display allows; of a double-buffered one, its
// twin that swaps by copy where the GL offers one, so the trails need no
// copy of their own. False when the display has none.
bool chooseRgbaVisual(Display* display, int screen, RgbaBuffering buffering, XVisualInfo& visual);

// For a window someone else made on a visual that does not swap by copy:
// the visual of the same depth whose configuration is the same in all but
// that it does, so a window of ours inside it draws the same pixels and
// keeps its back buffer. False when the visual already swaps by copy or no
// such twin exists.
bool findKeepingTwin(Display* display, int screen, const XVisualInfo& visual, XVisualInfo& twin);
