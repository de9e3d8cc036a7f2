// What a GLX visual promises about the back buffer after a swap, the twin
// of a visual that promises more, and whether a swap waits for the
// monitor's refresh. Internal to this folder: it exposes
// X and GLX types.
//
// A visual "keeps" the back buffer when its frame-buffer configuration swaps
// by copy (GLX_OML_swap_method's GLX_SWAP_COPY_OML), or when the drawable's
// buffer age (GLX_EXT_buffer_age) is 1 after a swap: then the next frame
// starts from the last one without any copy of its own.
#pragma once

#include <GL/glx.h>

// The visual whose configuration equals the given one's in every attribute
// but the swap method, and swaps by copy; the given one when it already does,
// when the extension is not listed or no such twin exists.
VisualID copySwapTwin(Display* display, int screen, VisualID chosen);

// Whether the visual's configuration swaps by copy.
bool visualSwapsByCopy(Display* display, int screen, VisualID visual);

// For a drawable whose context is current and nothing drawn yet: true when
// its visual swaps by copy, or when, with GLX_EXT_buffer_age listed, one
// swap of a black back buffer leaves a buffer of age 1. The probe's swap
// shows black, which the first frame starts from anyway.
bool backBufferKeptAcrossSwaps(Display* display, int screen, GLXDrawable drawable,
                               VisualID visual);

// Asks that each swap of the drawable (its context current) wait for
// `interval` refreshes of the monitor (0: none), through GLX_EXT_swap_control,
// GLX_MESA_swap_control or GLX_SGI_swap_control, the first the GL lists.
// True when one took the request and, where the GL can tell, reports the
// interval asked for; false when it lists none of them (Xvfb's GL) or
// reports another interval.
bool setSwapWait(Display* display, int screen, GLXDrawable drawable, int interval);
