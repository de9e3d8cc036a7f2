// The camera's projection and view matrices and what apply() hands to GL
// (recorded by the GL trace: the test is about the loaded values).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "camera/camera.h"
#include "support/gl_trace.h"
#include "support/vector_expect.h"

namespace {

// Compares by row and column, so expected values read as the matrix is written, whatever its
// storage order. The row number in the message tells repeated calls apart.
void expectRow(const Matrix4& m, int row, float a, float b, float c, float d, float tolerance = 1e-6f)
{
    EXPECT_NEAR(m.at(row, 0), a, tolerance) << "row " << row;
    EXPECT_NEAR(m.at(row, 1), b, tolerance) << "row " << row;
    EXPECT_NEAR(m.at(row, 2), c, tolerance) << "row " << row;
    EXPECT_NEAR(m.at(row, 3), d, tolerance) << "row " << row;
}

TEST(CameraTest, ConstructedWithTheDefaults)
{
    Camera c;
    EXPECT_EQ(c.nearDistance, 1.0f);
    EXPECT_EQ(c.farDistance, 8000.0f);
    EXPECT_EQ(c.fieldOfView, 90.0f);
    EXPECT_EQ(c.aspect, 1.3333334f);
    expectRow(c.projection, 0, 1.1614333f, 0, 0, 0);
    // Indices 0, 5, 10 and 15 are the diagonal, so this expects the identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(c.view.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    expectVector(c.eye, 0, 0, 0);
}

TEST(CameraTest, PerspectiveUsesTheArctangentOfHalfTheParameter)
{
    Camera c;
    c.setPerspective(90, 4.0f / 3.0f, 1, 8000);
    // Half of 90 is 45, and the arctangent of 45 is 1.5485778. That is the y scale itself, and
    // dividing it by the aspect 4/3 gives the x scale 1.1614333.
    expectRow(c.projection, 0, 1.1614333f, 0, 0, 0);
    expectRow(c.projection, 1, 0, 1.5485778f, 0, 0);
    // With near 1 and far 8000 these are -8001 / 7999 and -16000 / 7999.
    expectRow(c.projection, 2, 0, 0, -1.00025f, -2.00025f, 1e-5f);
    expectRow(c.projection, 3, 0, 0, -1, 0);

    c.setPerspective(90, 1024.0f / 768.0f, 1, 15000);
    expectRow(c.projection, 2, 0, 0, -1.0001333f, -2.0001333f, 1e-5f);
    EXPECT_EQ(c.farDistance, 15000.0f);
    EXPECT_FLOAT_EQ(c.aspect, 1024.0f / 768.0f);
}

TEST(CameraTest, LookAtFromTheScenesEye)
{
    Camera c;
    c.lookAt(0, 0, -500, 0, 0, 0);
    expectRow(c.view, 0, 1, 0, 0, 0);
    expectRow(c.view, 1, 0, 1, 0, 0);
    // forward runs from the target to the eye, here (0, 0, -1), and the last value is minus its
    // dot product with the eye: -500.
    expectRow(c.view, 2, 0, 0, -1, -500);
    expectRow(c.view, 3, 0, 0, 0, 1);
    expectVector(c.side, 1, 0, 0);
    expectVector(c.up, 0, 1, 0);
    expectVector(c.forward, 0, 0, -1);
    expectVector(c.eye, 0, 0, -500);
    // The world's +x stays +x in view space: drawn on the right.
    const Vector3 p = c.view.transformPoint(Vector3(10, 20, 30));
    // z becomes -30 - 500 = -530; points in front of the eye have negative view z.
    expectVector(p, 10, 20, -530);
}

// Looking along y, a hint along y would be parallel to the view direction and give a zero cross
// product. The expected up is -x instead.
TEST(CameraTest, LookAtStraightUpUsesTheSidewaysHint)
{
    Camera c;
    c.lookAt(0, 0, 0, 0, 10, 0);
    expectVector(c.side, 0, 0, -1);
    expectVector(c.up, -1, 0, 0);
    expectVector(c.forward, 0, -1, 0);
}

// The direction has length zero, so plain normalising would divide by zero. The rotation and
// translation are expected to be zero, with the last row intact.
TEST(CameraTest, EyeOnTheTargetGivesAZeroBasisWithoutNan)
{
    Camera c;
    c.lookAt(3, 4, 5, 3, 4, 5);
    expectVector(c.side, 0, 0, 0);
    expectVector(c.up, 0, 0, 0);
    expectVector(c.forward, 0, 0, 0);
    for (int row = 0; row < 3; ++row)
        expectRow(c.view, row, 0, 0, 0, 0);
    expectRow(c.view, 3, 0, 0, 0, 1);
}

TEST(CameraTest, ApplyHandsGlTheTransposedMatrices)
{
    Camera c;
    c.setPerspective(90, 4.0f / 3.0f, 1, 8000);
    c.lookAt(0, 0, -500, 0, 0, 0);
    // Drops earlier calls, so what is counted below comes from apply() alone.
    glTrace.clear();
    c.apply();
    // Each matrix loaded, with the matrix mode in force at the time.
    struct Loaded {
        double mode;
        // Points into the recorded call, so the trace must not be cleared before the checks are
        // done.
        const double* values;
    };
    std::vector<Loaded> loaded;
    double mode = 0;
    for (const GlTraceCall& call : glTrace.calls) {
        if (call.is(GlFunction::MatrixMode))
            mode = call.args[0];
        else if (call.is(GlFunction::LoadMatrixf))
            loaded.push_back({mode, call.args});
    }
    // Must stop the test on failure, since the entries are indexed below.
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].mode, GL_PROJECTION);
    EXPECT_EQ(loaded[1].mode, GL_MODELVIEW);
    EXPECT_EQ(mode, GL_MODELVIEW);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            // GL takes matrices column by column, so row 2, column 3 lands at 4 * 3 + 2 = 14.
            EXPECT_EQ(loaded[0].values[4 * col + row], c.projection.at(row, col));
            EXPECT_EQ(loaded[1].values[4 * col + row], c.view.at(row, col));
        }
    EXPECT_EQ(loaded[1].values[14], -500.0f);  // the view's translation, fifteenth value
    EXPECT_EQ(loaded[0].values[11], -1.0f);    // projection row 3 = (0, 0, -1, 0)
    EXPECT_EQ(loaded[0].values[14], c.projection.at(2, 3));

    // The frustum now matches projection * view: the origin is inside.
    for (const Plane& p : c.frustum.planes)
        EXPECT_LT(p.distance(Vector3(0, 0, 0)), 0.0f);
}

TEST(CameraTest, GlobalCameraExists)
{
    // Reads the shared global, so this holds only while nothing earlier in the run has changed its
    // field of view.
    EXPECT_EQ(camera.fieldOfView, 90.0f);
}

}  // namespace
