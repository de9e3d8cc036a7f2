// The blob motion table: the mapping from one draw to each motion value, and
// the order in which set-up consumes the 120 draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "shell/scene_setup.h"

namespace {

constexpr int kSmallestDraw = 0;
constexpr int kLargestDraw = kDrawRange - 1;

struct DrawCase {
    int r;
    float amplitude, frequency, phase, radius;
    float phaseTolerance, radiusTolerance;
};

}  // namespace

TEST(MotionTable, ExtremeDrawsGiveTheRangeLimits)
{
    const DrawCase cases[] = {
        {kSmallestDraw, 0.0f, -2.0f, 0.0f, 150.0f, 0.0f, 0.0f},
        {kLargestDraw, 799.9755859375f, 1.9998779296875f, 6.282994f, 499.98932f, 1e-6f, 1e-4f},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.r);
        EXPECT_EQ(amplitudeFromDraw(c.r), c.amplitude);
        EXPECT_EQ(frequencyFromDraw(c.r), c.frequency);
        EXPECT_NEAR(phaseFromDraw(c.r), c.phase, c.phaseTolerance);
        EXPECT_NEAR(radiusFromDraw(c.r), c.radius, c.radiusTolerance);

        int draws[kDrawsPerMotion];
        std::fill(std::begin(draws), std::end(draws), c.r);
        const BlobMotion m = blobMotionFromDraws(draws);
        EXPECT_EQ(m.amplitude.x, c.amplitude);
        EXPECT_EQ(m.amplitude.z, c.amplitude);
        EXPECT_EQ(m.frequency.y, c.frequency);
        EXPECT_EQ(m.phase.z, phaseFromDraw(c.r));
        EXPECT_EQ(m.radius, radiusFromDraw(c.r));
    }
}

// The radius's product is an integer one and the division a real one: an
// integer division would round 349.989... down to 349.
TEST(MotionTable, RadiusDividesTheIntegerProductExactly)
{
    EXPECT_EQ(radiusFromDraw(1), float(350.0 / 32768.0 + 150.0));
    EXPECT_EQ(radiusFromDraw(16384), 325.0f);
    EXPECT_GT(radiusFromDraw(kLargestDraw), 499.9f);
}

TEST(MotionTable, SeededDrawsFillEntriesInOrder)
{
    constexpr unsigned kSeed = 20261218;
    std::srand(kSeed);
    std::vector<int> expected(kBlobMotionCount * kDrawsPerMotion);
    for (int& r : expected)
        r = std::rand() % kDrawRange;
    const int afterTable = std::rand();

    std::srand(kSeed);
    drawBlobMotions();
    EXPECT_EQ(std::rand(), afterTable) << "the table consumes exactly 120 draws";

    for (int i = 0; i < kBlobMotionCount; ++i) {
        SCOPED_TRACE(i);
        const BlobMotion want = blobMotionFromDraws(&expected[size_t(i) * kDrawsPerMotion]);
        const BlobMotion& got = blobMotions[i];
        EXPECT_EQ(got.amplitude.x, want.amplitude.x);
        EXPECT_EQ(got.amplitude.y, want.amplitude.y);
        EXPECT_EQ(got.amplitude.z, want.amplitude.z);
        EXPECT_EQ(got.frequency.x, want.frequency.x);
        EXPECT_EQ(got.frequency.y, want.frequency.y);
        EXPECT_EQ(got.frequency.z, want.frequency.z);
        EXPECT_EQ(got.phase.x, want.phase.x);
        EXPECT_EQ(got.phase.y, want.phase.y);
        EXPECT_EQ(got.phase.z, want.phase.z);
        EXPECT_EQ(got.radius, want.radius);
    }
    // The landmarks of the order: draws 1-3 are entry 0's amplitude, the
    // tenth its radius, the eleventh entry 1's amplitude.x.
    EXPECT_EQ(blobMotions[0].amplitude.x, amplitudeFromDraw(expected[0]));
    EXPECT_EQ(blobMotions[0].amplitude.z, amplitudeFromDraw(expected[2]));
    EXPECT_EQ(blobMotions[0].radius, radiusFromDraw(expected[9]));
    EXPECT_EQ(blobMotions[1].amplitude.x, amplitudeFromDraw(expected[10]));
    EXPECT_EQ(blobMotions[11].radius, radiusFromDraw(expected[119]));
}
