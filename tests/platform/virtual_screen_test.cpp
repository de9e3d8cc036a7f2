// The virtual screen the saver window covers holds every monitor it will
// place a view on, and they fill it from corner to corner: the same case
// for both backends (under Wine for Windows), on the test's 1024x768 screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/monitors.h"
#include "platform/window.h"

TEST(VirtualScreen, IsTheRectangleAroundEveryMonitor)
{
    const MonitorLayout layout = readMonitorLayout();
    ASSERT_FALSE(layout.monitors.empty()) << "source: " << layout.source;
    const int64_t left = systemMetric(SM_XVIRTUALSCREEN);
    const int64_t top = systemMetric(SM_YVIRTUALSCREEN);
    const int64_t right = left + systemMetric(SM_CXVIRTUALSCREEN);
    const int64_t bottom = top + systemMetric(SM_CYVIRTUALSCREEN);
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (const MonitorArea& m : layout.monitors) {
        SCOPED_TRACE(testing::Message() << m.width << "x" << m.height << "+" << m.x << "+" << m.y);
        EXPECT_GT(m.width, 0u);
        EXPECT_GT(m.height, 0u);
        minX = std::min<int64_t>(minX, m.x);
        minY = std::min<int64_t>(minY, m.y);
        maxX = std::max<int64_t>(maxX, int64_t(m.x) + m.width);
        maxY = std::max<int64_t>(maxY, int64_t(m.y) + m.height);
    }
    EXPECT_EQ(minX, left);
    EXPECT_EQ(minY, top);
    EXPECT_EQ(maxX, right);
    EXPECT_EQ(maxY, bottom);
    EXPECT_EQ(right - left, 1024);
    EXPECT_EQ(bottom - top, 768);
}
