// Device contexts and metrics: a window's own context (which lives as long
// as the window), contexts for the whole screen (made and released by the
// caller), what a context can tell of its size and colour depth, and the
// screen's size and border metrics.
#include "platform/window.h"
#include "platform/x11/window_internal.h"

DeviceContext* acquireDeviceContext(WindowHandle window)
{
    if (window == nullptr)
        return xConnection() != nullptr ? new DeviceContext{} : nullptr;
    return isWindow(window) ? &window->ownContext : nullptr;
}

bool releaseDeviceContext(WindowHandle window, DeviceContext* context)
{
    if (context == nullptr)
        return false;
    if (context->window == nullptr) {
        if (window != nullptr)
            return false;
        delete context;
        return true;
    }
    // A window's own context lives as long as the window.
    return isWindow(window) && context == &window->ownContext;
}

int deviceCapability(DeviceContext* context, int index)
{
    XConnection* x = existingXConnection();
    if (context == nullptr || x == nullptr)
        return 0;
    switch (index) {
    case HORZRES:
        return context->window != nullptr ? context->window->width
                                          : DisplayWidth(x->display, x->screen);
    case VERTRES:
        return context->window != nullptr ? context->window->height
                                          : DisplayHeight(x->display, x->screen);
    case BITSPIXEL: {
        const int depth = context->window != nullptr ? context->window->visual.depth
                                                     : DefaultDepth(x->display, x->screen);
        int count = 0;
        XPixmapFormatValues* formats = XListPixmapFormats(x->display, &count);
        int bits = depth;
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth)
                bits = formats[i].bits_per_pixel;
        if (formats != nullptr)
            XFree(formats);
        return bits;
    }
    default:
        return 0;
    }
}

int systemMetric(int index)
{
    switch (index) {
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN: {
        XConnection* x = xConnection();
        if (x == nullptr)
            return 0;
        return index == SM_CXSCREEN || index == SM_CXVIRTUALSCREEN
                   ? DisplayWidth(x->display, x->screen)
                   : DisplayHeight(x->display, x->screen);
    }
    default:
        return 0;
    }
}
