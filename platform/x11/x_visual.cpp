/*
 * Looks visuals up through Xlib and GLX and copies each result into the caller's struct, so the
 * list the library allocated can be freed at once. The two choosers pass a visual's id to
 * copySwapTwin and look up the id it returns with findVisual. Both rely on findVisual leaving its
 * output untouched when it finds nothing.
 */
#include "platform/x11/x_visual_internal.h"

#include <GL/glx.h>

#include "platform/x11/swap_method_internal.h"

bool findVisual(Display* display, int screen, VisualID id, XVisualInfo& visual)
{
    XVisualInfo wanted = {};
    wanted.visualid = id;
    wanted.screen = screen;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &count);
    if (found == nullptr)
        return false;
    if (count > 0)
        visual = found[0];
    XFree(found);
    return count > 0;
}

bool chooseRgbaVisual(Display* display, int screen, RgbaBuffering buffering, XVisualInfo& visual)
{
    int doubleBuffered[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                            GLX_BLUE_SIZE, 8, None};
    // Without GLX_DOUBLEBUFFER in the list, glXChooseVisual considers single-buffered visuals
    // only, hence the second list.
    int singleBuffered[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    if (XVisualInfo* chosen = glXChooseVisual(display, screen, doubleBuffered)) {
        visual = *chosen;
        XFree(chosen);
        // The result can be ignored: if the lookup fails, visual still holds the first choice.
        findVisual(display, screen, copySwapTwin(display, screen, visual.visualid), visual);
        return true;
    }
    if (buffering == RgbaBuffering::DoubleOnly)
        return false;
    XVisualInfo* chosen = glXChooseVisual(display, screen, singleBuffered);
    if (chosen == nullptr)
        return false;
    visual = *chosen;
    XFree(chosen);
    return true;
}

bool findKeepingTwin(Display* display, int screen, const XVisualInfo& visual, XVisualInfo& twin)
{
    const VisualID id = copySwapTwin(display, screen, visual.visualid);
    // By the depth test twin is already overwritten, so a depth 32 twin of a depth 24 visual
    // returns false yet leaves twin changed.
    if (id == visual.visualid || !findVisual(display, screen, id, twin))
        return false;
    // A window of another depth would be undefined in a screenshot of the
    // host's window, and could not be shown by a host that copies it.
    return twin.depth == visual.depth;
}
