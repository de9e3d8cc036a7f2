// Comparing a Vector3 with expected coordinates, each to float precision
// (EXPECT_FLOAT_EQ), for the tests of the value types and of the camera.
#pragma once

#include <gtest/gtest.h>

#include "core/vector3.h"

inline void expectVector(const Vector3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}
