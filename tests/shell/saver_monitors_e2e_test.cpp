// The built saver on X servers with several monitors: RandR 1.5 monitors
// laid out with `xrandr --setmonitor` on an Xvfb of the test's own (which
// never resets, so the layout stays while clients come and go). Each
// monitor shows the whole scene framed for its own shape: two equal monitors
// one picture, a landscape one beside a portrait one two pictures that do not
// run on across their edge; what no monitor shows is never drawn; eighteen
// monitors each covered; and monitors added and removed while the saver runs
// are followed. What the
// screen shows is read back with ImageMagick's import.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/commands.h"
#include "support/environment.h"
#include "support/processes.h"

namespace {

using namespace std::chrono_literals;

constexpr char kTitle[] = "morva! screen saver v1e-32 beta";
// How long a change of the monitors may take to show: a second, and as much
// again for a screenshot on a loaded machine.
constexpr auto kFollowTime = 2s;
constexpr int kLitLevel = 24;     // a channel this bright is the scene
constexpr int kBlackLevel = 4;    // at most this: never drawn
constexpr int kRoundingStep = 3;  // rasterisation at another offset

struct Area {
    int x, y, width, height;
};

// The screen as 8-bit RGB, top row first.
struct Screen {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    int brightest(int x, int y) const { return std::max({at(x, y)[0], at(x, y)[1], at(x, y)[2]}); }
};

Screen screenshot(int width, int height)
{
    Screen s;
    s.width = width;
    s.height = height;
    std::vector<unsigned char> raw(size_t(width) * height * 3 + 1);
    FILE* pipe = popen("import -window root -depth 8 rgb:- 2>/dev/null", "r");
    if (pipe == nullptr)
        return s;
    size_t read = 0, n = 0;
    while (read < raw.size() && (n = fread(raw.data() + read, 1, raw.size() - read, pipe)) > 0)
        read += n;
    pclose(pipe);
    if (read == raw.size() - 1) {
        raw.pop_back();
        s.rgb = std::move(raw);
    }
    return s;
}

double litShare(const Screen& s, const Area& a)
{
    size_t lit = 0;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x)
            lit += s.brightest(x, y) >= kLitLevel;
    return double(lit) / (double(a.width) * a.height);
}

int brightestIn(const Screen& s, const Area& a)
{
    int brightest = 0;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x)
            brightest = std::max(brightest, s.brightest(x, y));
    return brightest;
}

// The share of pixels of area a that differ by more than a rounding step
// from those of area b (of the same size) in the same screenshot or another.
double differingShare(const Screen& sa, const Area& a, const Screen& sb, const Area& b)
{
    size_t differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned char* p = sa.at(a.x + x, a.y + y);
            const unsigned char* q = sb.at(b.x + x, b.y + y);
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(int(p[c]) - int(q[c])) > kRoundingStep;
            differing += differs;
        }
    return double(differing) / (double(a.width) * a.height);
}

// Mean difference between two columns over rows [top, bottom).
double columnStep(const Screen& s, int left, int right, int top, int bottom)
{
    double sum = 0;
    for (int y = top; y < bottom; ++y)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(s.at(left, y)[c]) - int(s.at(right, y)[c]));
    return sum / (bottom - top);
}

// An Xvfb of the test's own with the monitors laid out; $DISPLAY names it
// while the object lives. The first monitor takes the server's one output
// (which replaces the output's own monitor), the others none.
class MonitorSession {
public:
    MonitorSession(int width, int height, const std::vector<Area>& monitors)
        : width_(width), height_(height),
          server_(std::to_string(width) + "x" + std::to_string(height) + "x24"),
          display_("DISPLAY", server_.display().c_str())
    {
        if (server_.display().empty())
            return;
        for (size_t i = 0; i < monitors.size(); ++i)
            addMonitor("m" + std::to_string(i), monitors[i], i == 0);
        // Nothing of an earlier client stays on the root.
        std::system("xsetroot -solid black");
    }

    bool ready() const { return !server_.display().empty(); }

    void addMonitor(const std::string& name, const Area& a, bool withOutput = false)
    {
        const std::string geometry = std::to_string(a.width) + "/100x" + std::to_string(a.height) +
                                     "/100+" + std::to_string(a.x) + "+" + std::to_string(a.y);
        EXPECT_EQ(std::system(("xrandr --setmonitor " + name + " " + geometry + " " +
                               (withOutput ? "screen" : "none") + " >/dev/null 2>&1")
                                  .c_str()),
                  0)
            << name;
    }
    void removeMonitor(const std::string& name)
    {
        EXPECT_EQ(std::system(("xrandr --delmonitor " + name + " >/dev/null 2>&1").c_str()), 0) << name;
    }
    std::string monitors() { return commandOutput("xrandr --listmonitors 2>&1"); }

    Screen screenshot() const { return ::screenshot(width_, height_); }

    // Starts the saver and waits for its window and for it to have drawn
    // for a while.
    std::unique_ptr<ChildProcess> startSaver()
    {
        auto saver = std::make_unique<ChildProcess>(
            MORVA_TEST_SAVER, std::vector<std::string>{"s"},
            std::vector<Setting>{{"MORVA_MESSAGEBOX", "stderr"}});
        const std::string id = waitForViewableWindow(std::string("^") + kTitle + "$",
                                                     [&] { return !saver->running(); });
        EXPECT_FALSE(id.empty()) << "no saver window; stderr: " << saver->errors();
        std::this_thread::sleep_for(1500ms);
        return saver;
    }

private:
    int width_, height_;
    PrivateXServer server_;
    ScopedEnvironment display_;
};

// Takes screenshots until the condition holds of one, or the time is up.
template <typename Condition>
bool seenWithin(const MonitorSession& session, std::chrono::milliseconds time, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    do {
        if (condition(session.screenshot()))
            return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// ---- Two equal monitors ---------------------------------------------------

TEST(SaverOnMonitors, TwoEqualMonitorsShowOnePicture)
{
    const Area left = {0, 0, 640, 480}, right = {640, 0, 640, 480};
    MonitorSession session(1280, 480, {left, right});
    ASSERT_TRUE(session.ready());
    auto saver = session.startSaver();

    // The window is a pixel shorter than the screen: compare what both show.
    const Area shownLeft = {0, 0, 640, 479}, shownRight = {640, 0, 640, 479};
    Screen s;
    // A screenshot may fall between two frames' pictures; one of a few is whole.
    EXPECT_TRUE(seenWithin(session, 5s, [&](const Screen& shot) {
        s = shot;
        return !s.rgb.empty() && litShare(s, shownLeft) > 0.2 &&
               differingShare(s, shownLeft, s, shownRight) < 0.01;
    })) << "lit " << litShare(s, shownLeft) << ", differing "
        << differingShare(s, shownLeft, s, shownRight) << "; " << session.monitors();
    saver->signal(SIGTERM);
    EXPECT_EQ(saver->waitForExit(), 0) << saver->errors();
}

// ---- Landscape beside portrait --------------------------------------------

TEST(SaverOnMonitors, LandscapeBesidePortraitEachFramedForItsShapeNothingElseDrawn)
{
    const Area landscape = {0, 0, 800, 600}, portrait = {800, 0, 480, 800};
    MonitorSession session(1280, 800, {landscape, portrait});
    ASSERT_TRUE(session.ready());
    auto saver = session.startSaver();
    const Area unseen = {0, 600, 800, 200};  // below the landscape monitor

    Screen s;
    EXPECT_TRUE(seenWithin(session, 5s, [&](const Screen& shot) {
        s = shot;
        return !s.rgb.empty() && litShare(s, landscape) > 0.2 &&
               litShare(s, {800, 0, 480, 799}) > 0.2;
    })) << "both monitors lit: " << litShare(s, landscape) << ", "
        << litShare(s, {800, 0, 480, 799}) << "; " << session.monitors();
    ASSERT_FALSE(s.rgb.empty());
    EXPECT_LE(brightestIn(s, unseen), kBlackLevel) << "drawn where no monitor is";

    // Two pictures: across the monitors' edge the picture jumps, within each
    // it runs on smoothly (averaged over the rows both monitors show).
    const double edge = columnStep(s, 799, 800, 0, 599);
    const double within = std::max(columnStep(s, 797, 798, 0, 599), columnStep(s, 801, 802, 0, 599));
    EXPECT_GT(edge, 3 * within + 2) << "edge " << edge << ", within " << within;
    saver->signal(SIGTERM);
    EXPECT_EQ(saver->waitForExit(), 0) << saver->errors();
}

// ---- Many monitors --------------------------------------------------------

// Eighteen equal monitors in a grid: every one shows the scene, and all show
// one picture (views of one size do), however many there are.
TEST(SaverOnMonitors, EighteenMonitorsAreEachCovered)
{
    constexpr int kColumns = 6, kRows = 3, kSide = 160;
    std::vector<Area> monitors;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            monitors.push_back({column * kSide, row * kSide, kSide, kSide});
    // The window is a pixel shorter than the screen: a screen one row taller
    // than the grid leaves every monitor whole.
    MonitorSession session(kColumns * kSide, kRows * kSide + 1, monitors);
    ASSERT_TRUE(session.ready());
    auto saver = session.startSaver();

    Screen s;
    size_t unlit = monitors.size(), unlike = monitors.size();
    EXPECT_TRUE(seenWithin(session, 5s, [&](const Screen& shot) {
        s = shot;
        if (s.rgb.empty())
            return false;
        unlit = unlike = 0;
        for (const Area& m : monitors) {
            unlit += litShare(s, m) <= 0.1;
            unlike += differingShare(s, m, s, monitors.front()) >= 0.01;
        }
        return unlit == 0 && unlike == 0;
    })) << unlit << " monitors unlit, " << unlike << " unlike the first; " << session.monitors();
    EXPECT_TRUE(saver->running()) << saver->errors();
    saver->signal(SIGTERM);
    EXPECT_EQ(saver->waitForExit(), 0) << saver->errors();
}

// ---- Monitors that come and go --------------------------------------------

TEST(SaverOnMonitors, AMonitorAddedAndOneRemovedAreFollowed)
{
    const Area first = {0, 0, 640, 480}, second = {640, 0, 480, 640};
    MonitorSession session(1120, 640, {first});
    ASSERT_TRUE(session.ready());
    auto saver = session.startSaver();
    const Area secondShown = {640, 0, 480, 639};

    Screen s = session.screenshot();
    ASSERT_FALSE(s.rgb.empty());
    EXPECT_GT(litShare(s, first), 0.2);
    EXPECT_LE(brightestIn(s, secondShown), kBlackLevel) << "no monitor there yet";

    session.addMonitor("added", second);
    EXPECT_TRUE(seenWithin(session, kFollowTime, [&](const Screen& shot) {
        return !shot.rgb.empty() && litShare(shot, secondShown) > 0.2;
    })) << "the added monitor shows nothing; " << session.monitors();

    // A monitor that is gone is no longer drawn: its part of the screen
    // keeps its last picture while the other monitor's goes on changing.
    session.removeMonitor("added");
    Screen before;
    EXPECT_TRUE(seenWithin(session, kFollowTime, [&](const Screen& shot) {
        const bool still = !before.rgb.empty() && !shot.rgb.empty() &&
                           differingShare(before, secondShown, shot, secondShown) == 0.0 &&
                           differingShare(before, first, shot, first) > 0.01;
        before = shot;
        std::this_thread::sleep_for(200ms);
        return still;
    })) << "the removed monitor is still drawn; " << session.monitors();
    EXPECT_TRUE(saver->running()) << saver->errors();
    saver->signal(SIGTERM);
    EXPECT_EQ(saver->waitForExit(), 0) << saver->errors();
}

}  // namespace
