// The rule every backend applies to the monitors it reads
// (platform/monitors.h): a monitor inside another shows nothing of its own.
#include "platform/monitors.h"

namespace {

bool inside(const MonitorArea& inner, const MonitorArea& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y &&
           int64_t(inner.x) + inner.width <= int64_t(outer.x) + outer.width &&
           int64_t(inner.y) + inner.height <= int64_t(outer.y) + outer.height;
}

}  // namespace

uint32_t dropEnclosedMonitors(MonitorArea* monitors, uint32_t count)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        bool dropped = false;
        for (uint32_t j = 0; j < count && !dropped; ++j) {
            if (j == i)
                continue;
            // Of two equal monitors the later one goes.
            dropped = monitors[i] == monitors[j] ? j < i : inside(monitors[i], monitors[j]);
        }
        if (!dropped)
            monitors[kept++] = monitors[i];
    }
    return kept;
}
