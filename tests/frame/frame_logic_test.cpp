// The frame's arithmetic: which caustics shader a frame shows, the colour
// swing, where the blobs sit, and the animation clock over long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gl/trail_image.h"
#include "metaball/metaball_surface.h"
#include "shell/frame.h"
#include "shell/scene_setup.h"
#include "tests/support/environment.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ShaderCase {
    uint32_t frame;
    uint32_t shaderCount;
    uint32_t index;
};

BlobMotion sampleMotion(int i)
{
    BlobMotion m;
    m.amplitude.set(100.0f + i, 200.0f + i, 300.0f + i);
    m.frequency.set(1.5f - 0.1f * i, -0.75f + 0.05f * i, 0.3f);
    m.phase.set(0.25f * i, 1.0f + 0.1f * i, 6.0f - 0.2f * i);
    m.radius = 150.0f + 10.0f * i;
    return m;
}

}  // namespace

TEST(Frame, EachCausticsFrameShowsForTwoFrames)
{
    const ShaderCase cases[] = {
        {0, 32, 0},  {1, 32, 0},  {2, 32, 1},  {3, 32, 1},
        {62, 32, 31}, {63, 32, 31}, {64, 32, 0},
        {4294967295u, 32, 31},  // the counter's wrap lands on a cycle boundary
        // Larger pools: only the first 32 shaders are frames.
        {62, 40, 31}, {64, 40, 0},
        // Smaller pools cycle through the shaders they have.
        {0, 5, 0}, {9, 5, 4}, {10, 5, 0}, {63, 5, 1}, {64, 5, 0},
        {0, 1, 0}, {63, 1, 0},
    };
    for (const ShaderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << ", pool " << c.shaderCount);
        EXPECT_EQ(causticsShaderIndex(c.frame, c.shaderCount), c.index);
    }
}

TEST(Frame, RedSwingsBetweenZeroAndAFifth)
{
    EXPECT_NEAR(surfaceRed(0.0), 0.1f, 1e-7f);
    EXPECT_NEAR(surfaceRed(2 * kPi), 0.2f, 1e-7f);
    EXPECT_NEAR(surfaceRed(6 * kPi), 0.0f, 1e-7f);
    EXPECT_NEAR(surfaceRed(8 * kPi), 0.1f, 1e-6f);  // one full swing
}

TEST(Frame, BlobCentresAtTimeZeroUseCosineOnY)
{
    surface.resizeBlobs(kBlobMotionCount);
    for (int i = 0; i < kBlobMotionCount; ++i)
        blobMotions[i] = sampleMotion(i);
    moveBlobs(0.0);
    for (int i = 0; i < kBlobMotionCount; ++i) {
        SCOPED_TRACE(i);
        const BlobMotion& m = blobMotions[i];
        const Blob& blob = surface.blobs[i];
        EXPECT_FLOAT_EQ(blob.centre.x, float(std::sin(m.phase.x * m.frequency.x) * m.amplitude.x));
        EXPECT_FLOAT_EQ(blob.centre.y, float(std::cos(m.phase.y * m.frequency.y) * m.amplitude.y));
        EXPECT_FLOAT_EQ(blob.centre.z, float(std::sin(m.phase.z * m.frequency.z) * m.amplitude.z));
        EXPECT_EQ(blob.radius, m.radius);
        EXPECT_EQ(blob.bounds.radius, m.radius);
    }
}

TEST(Frame, BlobsBeyondTheMotionTableAreLeftAlone)
{
    surface.resizeBlobs(kBlobMotionCount + 3);
    for (int i = 0; i < kBlobMotionCount; ++i)
        blobMotions[i] = sampleMotion(i);
    moveBlobs(1.0);
    EXPECT_EQ(surface.blobs[kBlobMotionCount - 1].radius, blobMotions[kBlobMotionCount - 1].radius);
    for (uint32_t i = kBlobMotionCount; i < surface.blobCount; ++i) {
        EXPECT_EQ(surface.blobs[i].radius, 400.0f);
        EXPECT_EQ(surface.blobs[i].centre.x, 0.0f);
    }
    surface.resizeBlobs(kBlobMotionCount);
}

// A clock summed in float drifts by a few percent in the first hours, stops
// advancing smoothly past 65536 and freezes from 262144 on. The saver's clock
// must keep the nominal 0.01 per frame, however long it has run.
TEST(FrameClock, KeepsItsStepInTheFirstMinutes)
{
    animTime = 0;
    frameCount = 0;
    float floatClock = 0.0f;
    constexpr int kTenMinutesAt60 = 36000;
    for (int i = 0; i < kTenMinutesAt60; ++i) {
        advanceFrameClock();
        floatClock += 0.01f;
    }
    EXPECT_EQ(frameCount, uint32_t(kTenMinutesAt60));
    EXPECT_NEAR(animTime, 360.0, 1e-9);
    // The picture is the same as with the old float clock.
    EXPECT_NEAR(animTime, floatClock, 0.05);
}

// Frame by frame past the point where a float sum freezes (262144, some 26
// million frames): the summed clock still tells the frames drawn.
TEST(FrameClock, AdvancingPastTheFloatFreezeKeepsCount)
{
    animTime = 0;
    frameCount = 0;
    constexpr uint32_t kFrames = 30000000u;  // about a week at 50 frames a second
    for (uint32_t i = 0; i < kFrames; ++i)
        advanceFrameClock();
    EXPECT_EQ(frameCount, kFrames);
    EXPECT_NEAR(animTime, kFrames * kFrameTimeStep, 1e-3);
    const double before = animTime;
    advanceFrameClock();
    EXPECT_NEAR(animTime - before, kFrameTimeStep, 1e-9);
    animTime = 0;
    frameCount = 0;
}

TEST(FrameClock, MotionStaysSmoothAfterAThousandMillionFrames)
{
    constexpr uint32_t kFrames = 1000000000u;  // about six months at 60 frames a second
    animTime = kFrames * kFrameTimeStep;
    frameCount = kFrames;
    // What a float sum would be stuck at by now.
    const float frozen = 262144.0f;
    EXPECT_EQ(frozen + 0.01f, frozen);

    BlobMotion m = sampleMotion(3);
    const double late = animTime;
    Vector3 previous = blobCentre(m, animTime);
    for (int i = 0; i < 20; ++i) {
        advanceFrameClock();
        EXPECT_NEAR(animTime - late, (i + 1) * kFrameTimeStep, 1e-6);
        const Vector3 now = blobCentre(m, animTime);
        // Each step moves the blob as far as the path's speed says: the
        // derivative of sin((t + p) f) a is a f cos((t + p) f).
        const double t = animTime - kFrameTimeStep / 2;
        const double vx = m.amplitude.x * m.frequency.x * std::cos((t + m.phase.x) * m.frequency.x);
        const double vy = -m.amplitude.y * m.frequency.y * std::sin((t + m.phase.y) * m.frequency.y);
        EXPECT_NEAR(now.x - previous.x, vx * kFrameTimeStep, 2e-3);
        EXPECT_NEAR(now.y - previous.y, vy * kFrameTimeStep, 2e-3);
        previous = now;
    }
    EXPECT_EQ(frameCount, kFrames + 20);
    animTime = 0;
    frameCount = 0;
}

namespace {

// The trail scheme: kept only where the GL guarantees the back buffer and
// nothing is drawn over the frame; the setting forces either; anything else
// in it is ignored.
TEST(TrailSchemeChoice, CheapestGuaranteedUnlessForcedOrDrawnOver)
{
    struct {
        const char* setting;
        bool kept, drawnOver;
        TrailScheme scheme;
    } const cases[] = {
        {nullptr, false, false, TrailScheme::Copy}, {nullptr, true, false, TrailScheme::Kept},
        {nullptr, true, true, TrailScheme::Copy},   {nullptr, false, true, TrailScheme::Copy},
        {"copy", true, false, TrailScheme::Copy},   {"kept", false, false, TrailScheme::Kept},
        {"kept", true, true, TrailScheme::Kept},    {"", true, false, TrailScheme::Kept},
        {"KEPT", false, false, TrailScheme::Copy},  {"copy ", true, false, TrailScheme::Kept}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.setting ? c.setting : "(unset)") << " kept "
                                        << c.kept << " drawn over " << c.drawnOver);
        TrailSchemeInputs inputs;
        inputs.setting = c.setting;
        inputs.backBufferKept = c.kept;
        inputs.drawnOver = c.drawnOver;
        EXPECT_EQ(chooseTrailScheme(inputs), c.scheme);
    }
}

// The frame takes the scheme from the environment, and says it on standard
// error in one line only when asked to.
TEST(TrailSchemeChoice, FrameReadsTheSettingAndSaysTheSchemeWhenVerbose)
{
    {
        ScopedEnvironment trails("MORVA_TRAILS", "copy");
        ScopedEnvironment verbose("MORVA_VERBOSE", "1");
        testing::internal::CaptureStderr();
        chooseTrails(true, false);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(trailScheme(), TrailScheme::Copy);
        EXPECT_NE(said.find("trails: copy"), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    }
    for (const char* quiet : {static_cast<const char*>(nullptr), "0"}) {
        ScopedEnvironment trails("MORVA_TRAILS", nullptr);
        ScopedEnvironment verbose("MORVA_VERBOSE", quiet);
        testing::internal::CaptureStderr();
        chooseTrails(true, false);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(trailScheme(), TrailScheme::Kept);
        chooseTrails(true, true);
        EXPECT_EQ(trailScheme(), TrailScheme::Copy) << "an overlay stays out of the trails";
    }
}

}  // namespace
