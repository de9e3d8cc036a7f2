// The monitors, from RandR 1.5, Xinerama or the screen itself, and the
// events that say they changed.
//
// Sections:
//   Rectangles
//   RandR: monitors and refresh rates
//   Xinerama and the whole screen
//   Reading the layout
//   Following changes
#include "platform/monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/window.h"
#include "platform/x11/window_internal.h"
#include "platform/x11/x_display_internal.h"
#include "platform/x11/x_errors_internal.h"

namespace {

// RandR 1.5 is the first with monitors.
constexpr int kMonitorsMajor = 1;
constexpr int kMonitorsMinor = 5;

// ---- Rectangles ----------------------------------------------------------

// The part of the rectangle on the screen; false when none is.
bool clipToScreen(int x, int y, int width, int height, int screenWidth, int screenHeight,
                  MonitorArea& area)
{
    // Cuts the rectangle to the screen, with a negative size counted as 0. At x = -100 and 800
    // wide on a 1920 screen, left is 0 and right is 700, so an area 700 wide remains.
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(screenWidth, x + std::max(0, width));
    const int bottom = std::min(screenHeight, y + std::max(0, height));
    if (right <= left || bottom <= top)
        return false;
    area.x = left;
    area.y = top;
    area.width = uint32_t(right - left);
    area.height = uint32_t(bottom - top);
    return true;
}

// Rectangles with no part on the screen are left out, so a source can report monitors and still
// add none. The screen's size is the one Xlib holds, which noteScreenChange keeps up to date.
void addMonitor(MonitorLayout& layout, int x, int y, int width, int height, const XConnection& c)
{
    MonitorArea area;
    if (clipToScreen(x, y, width, height, DisplayWidth(c.display, c.screen),
                     DisplayHeight(c.display, c.screen), area))
        layout.monitors.push_back(area);
}

// ---- RandR: monitors and refresh rates -----------------------------------

bool randrHasMonitors(Display* display)
{
    if (connectionLost())
        return false;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor))
        return false;
    // Compares the major number first, so 2.0 passes although its minor is below 5, and 1.4 does
    // not.
    return major > kMonitorsMajor || (major == kMonitorsMajor && minor >= kMonitorsMinor);
}

bool readRandrMonitors(const XConnection& c, MonitorLayout& layout)
{
    if (!randrHasMonitors(c.display))
        return false;
    int count = 0;
    // True asks for the active monitors only.
    XRRMonitorInfo* monitors = XRRGetMonitors(c.display, c.root, True, &count);
    if (monitors == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
        addMonitor(layout, monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height, c);
    XRRFreeMonitors(monitors);
    // An empty list counts as failure, so that readMonitorLayout goes on to the next source.
    return !layout.monitors.empty();
}

// The pixel clock divided by the pixels of one refresh, blanking included: 148500000 / (2200 *
// 1125) gives 60 Hz. Double scan sends each line twice. An interlaced refresh carries half the
// lines, so 74250000 / (2200 * 562.5) is 60 too.
double modeRate(const XRRModeInfo& mode)
{
    // Modes without timings would divide by zero; 0 stands for an unknown rate.
    if (mode.dotClock == 0 || mode.hTotal == 0 || mode.vTotal == 0)
        return 0;
    double lines = double(mode.vTotal);
    if (mode.modeFlags & RR_DoubleScan)
        lines *= 2;
    if (mode.modeFlags & RR_Interlace)
        lines /= 2;
    return double(mode.dotClock) / (double(mode.hTotal) * lines);
}

bool overlapsAny(const MonitorLayout& layout, const XRRCrtcInfo& crtc)
{
    MonitorArea shown;
    shown.x = crtc.x;
    shown.y = crtc.y;
    shown.width = crtc.width;
    shown.height = crtc.height;
    for (const MonitorArea& m : layout.monitors) {
        // Widened to 64 bits, since adding an unsigned width to a signed position could wrap, for
        // example left of the origin. Edges that merely touch do not overlap: a CRTC starting at
        // 1920 is not on a monitor that covers 0 to 1919.
        if (int64_t(shown.x) < int64_t(m.x) + m.width && int64_t(m.x) < int64_t(shown.x) + shown.width &&
            int64_t(shown.y) < int64_t(m.y) + m.height && int64_t(m.y) < int64_t(shown.y) + shown.height)
            return true;
    }
    return false;
}

// The highest rate of the modes the CRTCs showing the monitors run; 0 when
// none says (a virtual server's modes have no timings).
double randrRefreshRate(const XConnection& c, const MonitorLayout& layout)
{
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(c.display, &eventBase, &errorBase))
        return 0;
    // The Current variant returns what the server already knows, without probing the outputs
    // again, which can be slow.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(c.display, c.root);
    if (resources == nullptr)
        return 0;
    double highest = 0;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(c.display, resources, resources->crtcs[i]);
        if (crtc == nullptr)
            continue;
        // A CRTC without a mode is switched off. The CRTC gives only the mode's id, so the timings
        // are looked up in the resources' list.
        if (crtc->mode != None && overlapsAny(layout, *crtc))
            for (int m = 0; m < resources->nmode; ++m)
                if (resources->modes[m].id == crtc->mode)
                    highest = std::max(highest, modeRate(resources->modes[m]));
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return highest;
}

// ---- Xinerama and the whole screen ---------------------------------------

bool readXineramaScreens(const XConnection& c, MonitorLayout& layout)
{
    // The extension may be present but inactive, and then has no screens to tell of.
    int eventBase = 0, errorBase = 0;
    if (!XineramaQueryExtension(c.display, &eventBase, &errorBase) || !XineramaIsActive(c.display))
        return false;
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(c.display, &count);
    if (screens == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
        addMonitor(layout, screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height, c);
    XFree(screens);
    return !layout.monitors.empty();
}

}  // namespace

// ---- Reading the layout --------------------------------------------------

MonitorLayout readMonitorLayout()
{
    // Tries RandR, then Xinerama, then the screen as one monitor, and notes in source which one
    // answered. Without a connection the layout is returned as constructed, with nothing read.
    MonitorLayout layout;
    XConnection* c = xConnection();
    if (c == nullptr)
        return layout;
    // Stays in force to the end of the function, so it covers the refresh-rate requests as well.
    XErrorTrap trap(c->display);
    if (readRandrMonitors(*c, layout)) {
        layout.source = "RandR";
    } else {
        layout.monitors.clear();
        if (readXineramaScreens(*c, layout)) {
            layout.source = "Xinerama";
        } else {
            // Each fallback starts from an empty list, so areas from two sources never mix.
            layout.monitors.clear();
            addMonitor(layout, 0, 0, DisplayWidth(c->display, c->screen),
                       DisplayHeight(c->display, c->screen), *c);
            layout.source = "screen";
        }
    }
    dropEnclosedMonitors(layout.monitors);
    // Comes last because it needs the final list: only CRTCs that overlap a listed monitor count.
    layout.refreshHz = randrRefreshRate(*c, layout);
    return layout;
}

// ---- Following changes ---------------------------------------------------

void followMonitorChanges()
{
    XConnection* c = xConnection();
    if (c == nullptr || c->followsMonitors)
        return;
    // Set at once, so a second call changes nothing; it also opens noteScreenChange's first test,
    // which rejects all events until then.
    c->followsMonitors = true;
    int errorBase = 0;
    // Success stores the event base that noteScreenChange adds its event number to. The -1 below
    // marks RandR as absent, and changes are then noticed only through the root window's
    // ConfigureNotify.
    if (XRRQueryExtension(c->display, &c->randrEventBase, &errorBase))
        XRRSelectInput(c->display, c->root, RRScreenChangeNotifyMask);
    else
        c->randrEventBase = -1;
    XWindowAttributes root = {};
    XGetWindowAttributes(c->display, c->root, &root);
    // XSelectInput replaces this client's whole mask for the window, so the events already
    // selected on the root are read first and kept.
    XSelectInput(c->display, c->root, root.your_event_mask | StructureNotifyMask);
    XFlush(c->display);
}

// True when the event tells of a changed screen. One change can arrive both as a RandR event and
// as a ConfigureNotify of the root, so the caller may see true twice for it.
bool noteScreenChange(XConnection& c, XEvent& event)
{
    if (!c.followsMonitors)
        return false;
    const bool randr = c.randrEventBase >= 0 && event.type == c.randrEventBase + RRScreenChangeNotify;
    const bool rootConfigured = event.type == ConfigureNotify && event.xconfigure.window == c.root;
    if (!randr && !rootConfigured)
        return false;
    // Xlib's idea of the screen's size follows only through this.
    XRRUpdateConfiguration(&event);
    return true;
}

void sendDisplayChange(XConnection& c)
{
    // Reads the size Xlib holds, so noteScreenChange must have handled the event first or the
    // windows would be told the old size.
    const LParam size = packLParam(DisplayWidth(c.display, c.screen), DisplayHeight(c.display, c.screen));
    const WParam depth = WParam(DefaultDepth(c.display, c.screen));
    const std::vector<PlatformWindow*> open = openWindows();
    for (PlatformWindow* w : open)
        if (isWindow(w))
            sendMessage(w, WM_DISPLAYCHANGE, depth, size);
}
