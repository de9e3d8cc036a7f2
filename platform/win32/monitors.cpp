// The Win32 backend's monitors: EnumDisplayMonitors over the virtual
// screen, each monitor's rate from its display settings.
#include "platform/monitors.h"

#include <algorithm>

#include "platform/win32/win32_internal.h"

namespace {

// Rates of 0 and 1 stand for "the hardware's default": unknown.
constexpr DWORD kLowestKnownRate = 2;

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    MonitorLayout& layout = *reinterpret_cast<MonitorLayout*>(data);
    MONITORINFOEXA info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info))
        return TRUE;
    const RECT& r = info.rcMonitor;
    if (r.right <= r.left || r.bottom <= r.top)
        return TRUE;
    MonitorArea area;
    area.x = r.left;
    area.y = r.top;
    area.width = uint32_t(r.right - r.left);
    area.height = uint32_t(r.bottom - r.top);
    layout.monitors.push_back(area);
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &mode) &&
        mode.dmDisplayFrequency >= kLowestKnownRate)
        layout.refreshHz = std::max(layout.refreshHz, double(mode.dmDisplayFrequency));
    return TRUE;
}

}  // namespace

MonitorLayout readMonitorLayout()
{
    MonitorLayout layout;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&layout));
    layout.source = "EnumDisplayMonitors";
    dropEnclosedMonitors(layout.monitors);
    return layout;
}

// Windows sends WM_DISPLAYCHANGE to every top-level window by itself.
void followMonitorChanges() {}
