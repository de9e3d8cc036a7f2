// The rule every backend applies to the monitors it reads
// (platform/monitors.h): a monitor inside another shows nothing of its own.
#include "platform/monitors.h"

#include <cstddef>

namespace {

bool inside(const MonitorArea& inner, const MonitorArea& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y &&
           int64_t(inner.x) + inner.width <= int64_t(outer.x) + outer.width &&
           int64_t(inner.y) + inner.height <= int64_t(outer.y) + outer.height;
}

}  // namespace

void dropEnclosedMonitors(std::vector<MonitorArea>& monitors)
{
    const std::vector<MonitorArea> all = monitors;
    monitors.clear();
    for (std::size_t i = 0; i < all.size(); ++i) {
        bool dropped = false;
        for (std::size_t j = 0; j < all.size() && !dropped; ++j) {
            if (j == i)
                continue;
            // Of two equal monitors the later one goes.
            dropped = all[i] == all[j] ? j < i : inside(all[i], all[j]);
        }
        if (!dropped)
            monitors.push_back(all[i]);
    }
}
