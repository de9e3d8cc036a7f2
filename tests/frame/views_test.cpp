// One scene, several views, on real Mesa: each view of a drawable shows
// exactly what a view of its size alone would (its own camera, frustum and
// trails), two views of one size show one picture, nothing is drawn outside
// the views, and a view whose place is kept keeps its trails across a new
// placing while a new view starts from black.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "camera/camera.h"
#include "core/bounds.h"
#include "support/fixture_scene.h"
#include "metaball/metaball_surface.h"
#include "platform/gl_window.h"
#include "shell/frame.h"
#include "shell/saver_core.h"
#include "shell/scene.h"
#include "shell/scene_setup.h"
#include "shell/surface_frames.h"
#include "shell/views.h"
#include "support/read_back.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 128;
constexpr int kFrames = 12;
constexpr unsigned kSeed = 99;
constexpr int kLitThreshold = 24;

// Places in the 256 x 128 drawable, from its top-left corner.
ViewPlace place(int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    ViewPlace p;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.drawableWidth = kWidth;
    p.drawableHeight = kHeight;
    return p;
}

const ViewPlace kLandscape = place(0, 0, 160, 128);
const ViewPlace kPortrait = place(160, 0, 96, 128);
const ViewPlace kSquareLeft = place(0, 0, 128, 128);
const ViewPlace kSquareRight = place(128, 0, 128, 128);
const ViewPlace kSmallLow = place(176, 64, 64, 48);  // leaves parts of the drawable uncovered

// The same picture, up to rasterisation: a triangle edge that meets a pixel
// centre may fall either way at another offset in the drawable, and the
// trails keep such a pixel for a while. At most one pixel in 200 may differ
// by more than a step of rounding.
constexpr double kDifferingShare = 0.005;
constexpr int kRoundingStep = 2;

bool alike(const Pixels& a, const Pixels& b)
{
    if (a.size() != b.size())
        return false;
    size_t differing = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c)
            differs = differs || std::abs(int(a[i + c]) - int(b[i + c])) > kRoundingStep;
        differing += differs;
    }
    return double(differing) <= kDifferingShare * double(a.size() / 4);
}

// The pixels of a place (GL counts rows from the bottom).
Pixels pixelsOf(const ViewPlace& p)
{
    return readBackBuffer(p.x, kHeight - p.y - int(p.height), int(p.width), int(p.height));
}

class Views : public testing::Test {
protected:
    void SetUp() override
    {
        windowsDir = writeFixtureScene(2);
        ASSERT_FALSE(windowsDir.empty());
        setenv("MORVA_WINDOWS_DIR", windowsDir.c_str(), 1);
        window = openGlWindow(kWidth, kHeight, "morva views test");
        ASSERT_NE(window, nullptr);
        useNewGlContext();
        std::srand(kSeed);
        ASSERT_EQ(setupScene(), SaverStatus::Ok);
    }
    void TearDown() override
    {
        forgetTrailImage();
        if (window != nullptr)
            closeGlWindow(window);
        std::filesystem::remove_all(windowsDir);
    }

    // The drawable black, the clock back at its start, the views placed.
    void startWith(const std::vector<ViewPlace>& places)
    {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        swapGlWindow(window);
        glClear(GL_COLOR_BUFFER_BIT);
        placeViews(places.data(), uint32_t(places.size()));
        forgetTrailImage();  // every view from black, kept place or not
        animTime = 0;
        frameCount = 0;
    }
    void drawFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            drawFrame();
            if (i + 1 < frames)
                swapGlWindow(window);
        }
    }
    // What the place shows after kFrames frames drawn into it alone.
    Pixels alone(const ViewPlace& p)
    {
        startWith({p});
        drawFrames(kFrames);
        return pixelsOf(p);
    }
    // What the landscape view shows after kFrames + 1 frames alone; then the
    // same view drawn kFrames frames afresh and swapped, ready for a test to
    // re-place the views before the frame that should match it.
    Pixels landscapeOneFrameOnThenReplayed()
    {
        startWith({kLandscape});
        drawFrames(kFrames + 1);
        const Pixels continued = pixelsOf(kLandscape);
        startWith({kLandscape});
        drawFrames(kFrames);
        swapGlWindow(window);
        return continued;
    }

    std::string windowsDir;
    GlWindow* window = nullptr;
};

TEST_F(Views, EachViewShowsWhatItsSizeShowsAloneAndTheyDiffer)
{
    const Pixels landscape = alone(kLandscape);
    const Pixels portrait = alone(kPortrait);
    ASSERT_GT(litFraction(landscape, kLitThreshold), 0.05) << "the scene lights the view";
    ASSERT_GT(litFraction(portrait, kLitThreshold), 0.05);

    startWith({kLandscape, kPortrait});
    ASSERT_EQ(viewCount(), 2u);
    drawFrames(kFrames);
    EXPECT_PRED2(alike, pixelsOf(kLandscape), landscape) << "the landscape view, as if alone";
    EXPECT_PRED2(alike, pixelsOf(kPortrait), portrait) << "the portrait view, as if alone";

    // One picture stretched over both would match neither.
    startWith({place(0, 0, kWidth, kHeight)});
    drawFrames(kFrames);
    EXPECT_FALSE(alike(pixelsOf(kLandscape), landscape));
    EXPECT_FALSE(alike(pixelsOf(kPortrait), portrait));
}

// The portrait rule (tests/shell/view_test.cpp) holds for every view: each
// is framed as a window of its size alone, wherever it lies, and draws with
// its own camera, leaving the scene camera as the window's size set it.
TEST_F(Views, EachViewIsFramedAsAWindowOfItsSize)
{
    for (const ViewPlace& p : {kLandscape, kPortrait}) {
        resizeView(p.width, int32_t(p.height));
        const Camera alone = camera;
        startWith({kLandscape, kPortrait});
        View& view = scene.views[p.x == 0 ? 0 : 1];
        View& other = scene.views[p.x == 0 ? 1 : 0];
        drawView(other);
        drawView(view);
        GLfloat projection[16];  // GL's is column-major, the camera's row-major
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(projection[(i % 4) * 4 + i / 4], alone.projection.m[i]) << p.width << "x" << p.height;
            EXPECT_EQ(camera.projection.m[i], alone.projection.m[i]) << "the scene camera is left alone";
        }
        for (int i = 0; i < kPlaneCount; ++i)
            EXPECT_EQ(view.camera.frustum.planes[i].d, alone.frustum.planes[i].d);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], p.x);
        EXPECT_EQ(viewport[1], kHeight - p.y - int(p.height));
        EXPECT_EQ(viewport[2], int(p.width));
    }
}

TEST_F(Views, TwoViewsOfOneSizeShowOnePicture)
{
    startWith({kSquareLeft, kSquareRight});
    drawFrames(kFrames);
    const Pixels left = pixelsOf(kSquareLeft);
    EXPECT_GT(litFraction(left, kLitThreshold), 0.05);
    EXPECT_PRED2(alike, left, pixelsOf(kSquareRight));
}

TEST_F(Views, NothingIsDrawnOutsideTheViews)
{
    startWith({kSmallLow});
    drawFrames(kFrames);
    EXPECT_GT(litFraction(pixelsOf(kSmallLow), kLitThreshold), 0.05);
    const Pixels all = readBackBuffer(0, 0, kWidth, kHeight);
    size_t litOutside = 0;
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column) {
            const int top = kHeight - 1 - row;
            const bool inside = column >= kSmallLow.x && column < kSmallLow.x + int(kSmallLow.width) &&
                                top >= kSmallLow.y && top < kSmallLow.y + int(kSmallLow.height);
            const unsigned char* p = &all[(size_t(row) * kWidth + size_t(column)) * 4];
            litOutside += !inside && (p[0] | p[1] | p[2]) != 0;
        }
    EXPECT_EQ(litOutside, 0u);
}

TEST_F(Views, AKeptPlaceKeepsItsTrailsAndANewViewStartsBlack)
{
    const Pixels continued = landscapeOneFrameOnThenReplayed();
    placeViews(std::vector<ViewPlace>{kLandscape, kPortrait}.data(), 2);
    drawFrame();
    EXPECT_PRED2(alike, pixelsOf(kLandscape), continued) << "the landscape view went on from its trails";

    // A first frame from black is dimmer than one over twelve frames of trails.
    const size_t fresh = litPixelCount(pixelsOf(kPortrait), kLitThreshold);
    const Pixels trailed = alone(kPortrait);
    EXPECT_LT(fresh, litPixelCount(trailed, kLitThreshold));
}

// The same viewport in another drawable (an output of the same size that
// took a gone one's place) is a new view: it must not show the old one's trails.
TEST_F(Views, ANewPlaceStartsBlackEvenOnAnOldViewport)
{
    const Pixels continued = landscapeOneFrameOnThenReplayed();
    ViewPlace elsewhere = kLandscape;
    elsewhere.drawableWidth = kWidth + 64;  // same rectangle, another drawable
    placeViews(&elsewhere, 1);
    drawFrame();
    EXPECT_LT(litPixelCount(pixelsOf(kLandscape), kLitThreshold),
              litPixelCount(continued, kLitThreshold));
}

// Each view's surface is culled against its own camera: a cell at the scene's
// centre is kept, one far off to the side or behind the eye is not. (An
// unrefreshed frustum keeps everything: the pictures stay right, but every
// cell off screen is polygonised and sent.)
TEST_F(Views, EachViewCullsAgainstItsOwnFrustum)
{
    startWith({kLandscape, kSquareLeft});
    const struct Cell {
        const char* where;
        float x, y, z;
        bool kept;
    } cells[] = {
        {"the scene's centre", 0, 0, 0, true},
        {"far to the right", 1e6f, 0, 0, false},
        {"far above", 0, 1e6f, 0, false},
        {"behind the eye", 0, 0, -1e6f, false},
    };
    for (uint32_t i = 0; i < viewCount(); ++i) {
        const Frustum& frustum = loadView(scene.views[i]).camera.frustum;
        for (const Cell& c : cells) {
            SCOPED_TRACE(std::string(c.where) + ", view " + std::to_string(i));
            BoundingBox box;
            box.min->set(c.x - 10, c.y - 10, c.z - 10);
            box.max->set(c.x + 10, c.y + 10, c.z + 10);
            EXPECT_EQ(frustum.testBox(box, 0) != 0, c.kept);
        }
    }
}

// As many views as places, however many: a grid of eighteen, each lit
// with the scene and each the same picture, as views of one size are.
TEST_F(Views, EveryPlaceWithAreaGetsAViewWithoutLimit)
{
    constexpr int kColumns = 6, kRows = 3, kSide = 40;
    std::vector<ViewPlace> places;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            places.push_back(place(column * kSide, row * kSide, kSide, kSide));
    std::vector<ViewPlace> withEmpty = places;
    withEmpty.insert(withEmpty.begin() + 1, place(0, 0, 0, 0));
    startWith(withEmpty);
    ASSERT_EQ(viewCount(), places.size()) << "the place without area is left out";
    EXPECT_EQ(viewPlace(uint32_t(places.size() - 1)), places.back());
    drawFrames(kFrames);
    const Pixels first = pixelsOf(places.front());
    EXPECT_GT(litFraction(first, kLitThreshold), 0.02);
    for (const ViewPlace& p : places) {
        SCOPED_TRACE(testing::Message() << "view at " << p.x << "," << p.y);
        EXPECT_PRED2(alike, pixelsOf(p), first);
    }

    const ViewPlace empty[] = {place(0, 0, 0, 0)};
    placeViews(empty, 1);
    EXPECT_EQ(viewCount(), places.size()) << "no place with area: the views stay";
    EXPECT_EQ(viewPlace(uint32_t(places.size())).width, 0u);
}

// A host names its views by id and finds them by it; placed again in
// another order (outputs listed anew), each view moves whole, its worker
// with it, so the worker's mesh still fits its view's frame.
TEST_F(Views, PlacedInAnotherOrderEachViewKeepsItsWorker)
{
    ViewPlace a = kLandscape, b = kPortrait;
    a.id = 7;
    b.id = 9;
    useSurfaceWorker(true);
    startWith({a, b});
    ASSERT_EQ(findView(7), &scene.views[0]);
    EXPECT_EQ(findView(8), nullptr);
    drawFrames(3);
    resetSurfaceFrameCounts();
    placeViews(std::vector<ViewPlace>{b, a}.data(), 2);
    ASSERT_EQ(findView(9), &scene.views[0]);
    drawFrame();
    EXPECT_EQ(surfaceFrameCounts().fromWorker, 2u);
    EXPECT_EQ(surfaceFrameCounts().polygonisedAgain, 0u);
}

}  // namespace
