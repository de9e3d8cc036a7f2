// The resolution the frame-rate overlay is scaled by, as the module reads it
// from a real X server of the test's own: the Xft.dpi resource when the
// server's resource database has one, else the screen's size in
// millimetres (Xvfb -dpi sets it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gl_text.h"
#include "platform/host_window.h"
#include "support/commands.h"
#include "support/processes.h"
#include "hosts/xscreensaver/frame_rate.h"

namespace {

struct DpiCase {
    const char* name;
    std::vector<std::string> serverOptions;
    const char* resources;  // merged with xrdb; null: none
    double dpi;
};

std::ostream& operator<<(std::ostream& out, const DpiCase& c) { return out << c.name; }

const DpiCase kDpiCases[] = {
    {"96 dpi screen", {"-dpi", "96"}, nullptr, 96},
    {"192 dpi screen", {"-dpi", "192"}, nullptr, 192},
    {"Xft.dpi wins over the screen's size", {"-dpi", "96"}, "Xft.dpi: 144", 144},
    {"a resource database without Xft.dpi", {"-dpi", "192"}, "XTerm*background: black", 192},
    {"a nonsensical Xft.dpi is passed over", {"-dpi", "192"}, "Xft.dpi: none", 192},
};

class OverlayDpi : public testing::TestWithParam<DpiCase> {};

TEST_P(OverlayDpi, IsReadFromTheServer)
{
    const DpiCase& c = GetParam();
    PrivateXServer server("1024x768x24", c.serverOptions);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    if (c.resources != nullptr) {
        int code = -1;
        const std::string out = commandOutput("echo '" + std::string(c.resources) +
                                                  "' | xrdb -display " + server.display() +
                                                  " -merge 2>&1",
                                              &code);
        ASSERT_EQ(code, 0) << "xrdb: " << out;
    }
    HostWindowRequest request;
    request.displayName = server.display().c_str();
    request.width = 64;
    request.height = 48;
    request.title = "morva overlay dpi test";
    HostWindow* window = openHostWindow(request);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(attachGlContext(window));
    const double dpi = currentScreenDpi();
    closeHostWindow(window);
    EXPECT_NEAR(dpi, c.dpi, 1.0);
    EXPECT_NEAR(overlayScale(dpi), c.dpi / 96, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlayDpi, testing::ValuesIn(kDpiCases));

TEST(OverlayDpi, WithoutAContextIsTheUsual96) { EXPECT_EQ(currentScreenDpi(), 96); }

}  // namespace
