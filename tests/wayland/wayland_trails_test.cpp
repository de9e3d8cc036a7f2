// The trails across real EGL swaps on a Wayland compositor: a private
// headless sway with one output, the saver's own session on it (a layer-shell
// overlay with its EGL window surface), the scene drawn there frame after
// frame, each frame paced by the compositor's frame callback and read back
// from the surface's back buffer before its swap. Once every blob has moved
// out of view only the fade acts on the lit image, which must then fall by
// 0.9 per frame: under the copy scheme whatever EGL leaves in the buffer it
// hands out next. A control that loses the previous frame (the kept scheme,
// the buffer overwritten after each swap as a compositor's recycled buffer
// would be) must fail the same check, or the check proves nothing. The
// last frame read back is also the picture grim captures of the output: what
// was checked is what the compositor shows.
//
// Frames are counted, never timed: the compositor answers when it can, and
// the waits below only bound a compositor that no longer answers.
//
// Sections:
//   Cases and the check
//   The compositor, the session and the scene
//   Frames on the output
//   The fade across swaps
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "shell/frame.h"
#include "shell/saver_core.h"
#include "shell/scene.h"
#include "shell/scene_setup.h"
#include "support/fixture_scene.h"
#include "support/private_compositor.h"
#include "support/processes.h"
#include "support/read_back.h"
#include "support/temporary_directory.h"
#include "wayland/wayland_session.h"

namespace {

using namespace std::chrono_literals;

// ---- Cases and the check ------------------------------------------------

constexpr int kOutputWidth = 256;
constexpr int kOutputHeight = 192;
constexpr char kOneSmallOutput[] = "output HEADLESS-1 resolution 256x192 position 0 0\n";
constexpr unsigned kSeed = 1234;
constexpr int kFixtureShaderCount = 2;
constexpr int kWarmUpFrames = 40;
constexpr int kFadeFrames = 3;
constexpr double kFade = 0.9;
// One step of 8-bit rounding, plus the 1/255 by which the quantised 0.1
// alpha misses 0.1 at full brightness.
constexpr double kRoundingTolerance = 1.0;
// What a lost frame costs at the least: the control's error must stand well
// clear of rounding, not scrape past it.
constexpr double kLostFrameError = 16.0;
// The compositor's capture of the output passes through pixel formats of its
// own: headless sway gives back most channels of a smooth picture one step
// brighter or darker than they were drawn.
constexpr int kShownRounding = 1;
// The longest a compositor that still runs may take to ask for a frame.
constexpr auto kFrameWait = 60s;

// Whether the test overwrites the back buffer after each swap, as EGL may
// when it hands out a recycled buffer (Mesa's software path here happens to
// keep the last frame's pixels, so only the overwritten runs show that the
// frame does not rely on them).
enum class AfterSwap { AsEglLeavesIt, Overwritten };

struct TrailCase {
    const char* name;
    TrailScheme scheme;
    AfterSwap afterSwap;
    bool fadeHolds;  // false: a control that loses the previous frame
};

void PrintTo(const TrailCase& c, std::ostream* out)
{
    *out << trailSchemeName(c.scheme) << " scheme, back buffer "
         << (c.afterSwap == AfterSwap::Overwritten ? "overwritten" : "as EGL leaves it")
         << " after each swap; the fade " << (c.fadeHolds ? "holds" : "must be seen to fail");
}

// The largest difference of any colour channel from 0.9 of what it was the
// frame before, and where it is.
struct FadeError {
    double worst = 0;
    size_t at = 0;
};

FadeError fadeError(const Pixels& before, const Pixels& after)
{
    FadeError error;
    for (size_t i = 0; i < after.size() && i < before.size(); ++i) {
        if (i % 4 == 3)
            continue;  // alpha is not part of the picture
        const double e = std::fabs(after[i] - kFade * before[i]);
        if (e > error.worst) {
            error.worst = e;
            error.at = i;
        }
    }
    return error;
}

void moveEveryBlobOutOfView()
{
    for (BlobMotion& m : blobMotions) {
        m.frequency.set(0, 0, 0);       // cos(0) = 1 on y, sin(0) = 0 elsewhere
        m.amplitude.set(0, 100000, 0);  // far beyond the surface's bounds
    }
}

// ---- The compositor, the session and the scene --------------------------

// One compositor, one session and one set-up of the scene for the whole
// program, as in the saver: the resources are loaded and uploaded once, in
// the context every view of the session shares.
class SwayOutput : public testing::Environment {
public:
    void SetUp() override
    {
        sway = std::make_unique<PrivateCompositor>(CompositorKind::Sway, 1, kOneSmallOutput);
        ASSERT_TRUE(sway->ready()) << "headless sway did not start:\n" << sway->log();
        std::string failure;
        session = openWaylandSession(sway->display().c_str(), failure);
        ASSERT_NE(session, nullptr) << failure;
        ASSERT_TRUE(waitForView()) << "sway configured no view: " << waylandConnectionFailure(session);
        ASSERT_EQ(view.width, kOutputWidth);
        ASSERT_EQ(view.height, kOutputHeight);
        ASSERT_TRUE(makeViewCurrent(session, view.id));
        windowsDir = writeFixtureScene(kFixtureShaderCount);
        ASSERT_FALSE(windowsDir.empty());
        setenv("MORVA_WINDOWS_DIR", windowsDir.c_str(), 1);
        useNewGlContext();
        useTrailScheme(TrailScheme::Copy);
        ViewPlace place;
        place.width = place.drawableWidth = uint32_t(view.width);
        place.height = place.drawableHeight = uint32_t(view.height);
        placeViews(&place, 1);
        std::srand(kSeed);
        ASSERT_EQ(setupScene(), SaverStatus::Ok);
        std::copy(std::begin(blobMotions), std::end(blobMotions), drawnMotions);
    }
    void TearDown() override
    {
        if (session != nullptr)
            closeWaylandSession(session);  // the views' GL objects go with the context
        session = nullptr;
        forgetTrailImage();
        sway.reset();
        if (!windowsDir.empty())
            std::filesystem::remove_all(windowsDir);
    }

    static std::unique_ptr<PrivateCompositor> sway;
    static WaylandSession* session;
    static WaylandView view;
    static BlobMotion drawnMotions[kBlobMotionCount];

private:
    bool waitForView()
    {
        const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<WaylandView> views = waylandViews(session);
            if (!views.empty()) {
                view = views.front();
                return true;
            }
            if (!pumpWaylandSession(session, 100))
                return false;
        }
        return false;
    }

    std::string windowsDir;
};

std::unique_ptr<PrivateCompositor> SwayOutput::sway;
WaylandSession* SwayOutput::session = nullptr;
WaylandView SwayOutput::view;
BlobMotion SwayOutput::drawnMotions[kBlobMotionCount];
testing::Environment* const swayOutput = testing::AddGlobalTestEnvironment(new SwayOutput);

// ---- Frames on the output -----------------------------------------------

// Waits until the compositor asks for the view's next frame (its last
// frame's callback has come); false when the view went or the connection
// was lost.
bool waitUntilViewWantsAFrame(WaylandSession* session, uint32_t id)
{
    const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const WaylandView& view : waylandViews(session))
            if (view.id == id && view.readyForFrame)
                return true;
        if (!pumpWaylandSession(session, 100))
            return false;
    }
    return false;
}

// One frame as the saver draws it when the compositor asks: the scene steps,
// the view is drawn, and what it drew is read back before the swap shows it.
// Overwritten, the buffer EGL hands out next holds something else entirely.
Pixels drawAndShowFrame(AfterSwap afterSwap)
{
    WaylandSession* session = SwayOutput::session;
    const uint32_t id = SwayOutput::view.id;
    if (!waitUntilViewWantsAFrame(session, id)) {
        ADD_FAILURE() << "the compositor asked for no frame: " << waylandConnectionFailure(session);
        return {};
    }
    EXPECT_TRUE(makeViewCurrent(session, id));
    stepScene();
    drawView(scene.views.front());
    Pixels drawn = readBackBuffer(0, 0, kOutputWidth, kOutputHeight);
    EXPECT_TRUE(presentView(session, id)) << "EGL refused the swap";
    if (afterSwap == AfterSwap::Overwritten) {
        glClearColor(0.7f, 0.2f, 0.9f, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    return drawn;
}

// What the output shows once the compositor has shown the last frame
// presented there (it asks for the next one after that), as grim captures
// it: rows from the top, three bytes a pixel. Empty when it cannot be had.
std::vector<unsigned char> shownPicture()
{
    if (!waitUntilViewWantsAFrame(SwayOutput::session, SwayOutput::view.id))
        return {};
    const std::string folder = makeTemporaryDirectory("morva-wayland-trails");
    const std::string path = folder + "/shown.ppm";
    std::vector<unsigned char> rgb;
    if (SwayOutput::sway->succeeds("grim -t ppm -o HEADLESS-1 '" + path + "'")) {
        const std::string file = fileText(path);
        const std::string header =
            "P6\n" + std::to_string(kOutputWidth) + " " + std::to_string(kOutputHeight) + "\n255\n";
        const size_t size = size_t(kOutputWidth) * kOutputHeight * 3;
        if (file.compare(0, header.size(), header) == 0 && file.size() == header.size() + size)
            rgb.assign(file.begin() + std::ptrdiff_t(header.size()), file.end());
    }
    std::filesystem::remove_all(folder);
    return rgb;
}

// The largest difference of any colour channel between the picture shown
// (rows from the top, RGB) and the frame read back (rows from the bottom,
// RGBA).
int largestDifferenceShown(const std::vector<unsigned char>& shown, const Pixels& drawn)
{
    int largest = 0;
    for (int y = 0; y < kOutputHeight; ++y) {
        for (int x = 0; x < kOutputWidth; ++x) {
            const unsigned char* s = &shown[(size_t(y) * kOutputWidth + size_t(x)) * 3];
            const unsigned char* d =
                &drawn[(size_t(kOutputHeight - 1 - y) * kOutputWidth + size_t(x)) * 4];
            for (int channel = 0; channel < 3; ++channel)
                largest = std::max(largest, std::abs(int(s[channel]) - int(d[channel])));
        }
    }
    return largest;
}

// Every test starts from the scene's own motion, a fresh clock and black.
class WaylandTrails : public testing::TestWithParam<TrailCase> {
protected:
    void SetUp() override
    {
        ASSERT_NE(SwayOutput::session, nullptr);
        std::copy(std::begin(SwayOutput::drawnMotions), std::end(SwayOutput::drawnMotions),
                  blobMotions);
        animTime = 0;
        frameCount = 0;
        ASSERT_TRUE(makeViewCurrent(SwayOutput::session, SwayOutput::view.id));
        useTrailScheme(GetParam().scheme == TrailScheme::Copy ? TrailScheme::Kept : TrailScheme::Copy);
        useTrailScheme(GetParam().scheme);  // a change of scheme starts the view from black
    }
    void TearDown() override { useTrailScheme(TrailScheme::Copy); }
};

// ---- The fade across swaps ----------------------------------------------

TEST_P(WaylandTrails, AStillFrameFallsByATenthPerFrame)
{
    const TrailCase& c = GetParam();
    Pixels before;
    for (int frame = 0; frame < kWarmUpFrames; ++frame)
        before = drawAndShowFrame(c.afterSwap);
    ASSERT_GT(litFraction(before, 64), 0.02) << "the scene should light a good part of the output";

    moveEveryBlobOutOfView();
    double worstOfAll = 0;
    for (int frame = 1; frame <= kFadeFrames; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << " after the blobs left");
        const Pixels after = drawAndShowFrame(c.afterSwap);
        ASSERT_EQ(after.size(), before.size());
        const FadeError error = fadeError(before, after);
        worstOfAll = std::max(worstOfAll, error.worst);
        if (c.fadeHolds) {
            EXPECT_LE(error.worst, kRoundingTolerance)
                << "pixel " << error.at / 4 << " channel " << error.at % 4 << ": "
                << int(before[error.at]) << " became " << int(after[error.at]);
            EXPECT_GT(litFraction(after, 40), 0.01) << "the image fades, it is not cleared";
        }
        before = after;
    }
    if (!c.fadeHolds) {
        EXPECT_GT(worstOfAll, kLostFrameError) << "a frame drawn over a lost one passed the fade check";
    } else {
        // The frame read back is the one the output shows, faded as it is
        // (the frame before or after it is a tenth away).
        const std::vector<unsigned char> shown = shownPicture();
        ASSERT_EQ(shown.size(), size_t(kOutputWidth) * kOutputHeight * 3) << "grim captured no picture";
        EXPECT_LE(largestDifferenceShown(shown, before), kShownRounding);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, WaylandTrails,
    testing::Values(TrailCase{"CopyAsLeft", TrailScheme::Copy, AfterSwap::AsEglLeavesIt, true},
                    TrailCase{"CopyOverwritten", TrailScheme::Copy, AfterSwap::Overwritten, true},
                    TrailCase{"KeptOverwrittenLosesTheFrame", TrailScheme::Kept,
                              AfterSwap::Overwritten, false}),
    [](const testing::TestParamInfo<TrailCase>& info) { return std::string(info.param.name); });

}  // namespace
