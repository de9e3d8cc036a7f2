// Bounding volumes of the metaball surface: the sphere of a blob's reach and
// the axis-aligned box that serves as octree cell and as the frustum test's
// operand. A box reaches its two corners through min and max, which always
// point at its own storage, so a box is never copied whole: copyCorners is
// the way one box takes another's extent.
#pragma once

#include <cstdint>

#include "core/vector3.h"

struct BoundingSphere {
    float radius = 0.0f;
    Vector3 centre;
};

struct BoundingBox {
    Vector3 corners[2];          // [0] minimum, [1] maximum
    Vector3* min = &corners[0];
    Vector3* max = &corners[1];
    int32_t lastPlane = -1;      // frustum plane that last rejected the box, -1 for none

    BoundingBox() = default;
    BoundingBox(const BoundingBox&) = delete;
    BoundingBox& operator=(const BoundingBox&) = delete;

    // Takes the six coordinates only: min/max keep pointing here and the
    // plane cache stays with this box.
    void copyCorners(const BoundingBox& other)
    {
        *min = *other.min;
        *max = *other.max;
    }

    // Squared distance from the sphere's centre to the box, against its
    // squared radius; a centre inside or on a face is at distance 0.
    bool touchesSphere(const BoundingSphere& sphere) const
    {
        const float c[3] = {sphere.centre.x, sphere.centre.y, sphere.centre.z};
        const float lo[3] = {min->x, min->y, min->z};
        const float hi[3] = {max->x, max->y, max->z};
        float sum = 0.0f;
        for (int a = 0; a < 3; ++a) {
            if (c[a] < lo[a])
                sum += (c[a] - lo[a]) * (c[a] - lo[a]);
            else if (c[a] > hi[a])
                sum += (c[a] - hi[a]) * (c[a] - hi[a]);
        }
        return sum <= sphere.radius * sphere.radius;
    }
};
