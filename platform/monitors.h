// The monitors of the display this layer's windows are on: their rectangles
// on the X screen (on Windows, the virtual screen: EnumDisplayMonitors) and
// the rate they refresh at, and the notice every window gets when they
// change (Windows sends that notice by itself). Over X11 they are found from
// RandR 1.5 monitors (what `xrandr --listmonitors` shows, `--setmonitor`
// ones included), else from Xinerama's screens, else the whole screen is one
// monitor. A monitor that lies inside another or equals it shows nothing of
// its own and is dropped, so cloned outputs and a monitor laid over a larger
// one give one view.
#pragma once

#include <cstdint>
#include <vector>

struct MonitorArea {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};
inline bool operator==(const MonitorArea& a, const MonitorArea& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

struct MonitorLayout {
    std::vector<MonitorArea> monitors;  // every one the server lists; none only without a display
    double refreshHz = 0;          // the highest mode rate among them; 0 when unknown
    const char* source = "none";   // "RandR", "Xinerama" or "screen"
};

// The monitors as they are now, on the layer's shared connection (opened if
// need be), each clipped to the screen, in the order the server lists them.
MonitorLayout readMonitorLayout();

// Drops every monitor that lies inside another or equals it (of equal ones
// the first stays), keeping the order of the rest.
void dropEnclosedMonitors(std::vector<MonitorArea>& monitors);

// From now on a change of the monitors or of the screen's size (RandR's
// screen change, the root window's ConfigureNotify, which is all a changed
// RandR monitor brings) is sent to every window as one WM_DISPLAYCHANGE per
// batch of events read, with the colour depth as wParam and the screen's
// new size packed in lParam.
void followMonitorChanges();
