// The view frustum: six planes of projection * view with outward unit
// normals, and the box test the octree polygoniser runs on every cell it
// visits. The test is built to be cheap on that path: one near and one far
// corner per plane (from cornerIndex), the box's last rejecting plane tried
// first, and planes an enclosing box lies wholly inside skipped via the mask.
#pragma once

#include <cstdint>

#include "core/matrix4.h"
#include "core/vector3.h"

struct BoundingBox;

struct Plane {
    float d = 0.0f;
    Vector3 normal;

    float distance(const Vector3& p) const
    {
        return normal.x * p.x + normal.y * p.y + normal.z * p.z + d;
    }
    // Makes the normal unit length, scaling d with it.
    void normalise();
};

// Bits of an insideMask: bit i set means "wholly inside plane i".
enum FrustumPlane : uint8_t {
    kPlaneRight = 0,   // x <= w
    kPlaneLeft = 1,    // -w <= x
    kPlaneBottom = 2,  // -w <= y
    kPlaneTop = 3,     // y <= w
    kPlaneNear = 4,    // -w <= z
    kPlaneFar = 5,     // z <= w
    kPlaneCount = 6
};
constexpr uint8_t kAllPlanesInside = 63;
// A visible box that lies wholly inside none of the planes would otherwise
// yield 0, the same as a rejected one; testBox gives it this bit instead.
// It names no plane, so it only travels down to the box's children.
constexpr uint8_t kVisibleUnbounded = 0x40;

class Frustum {
public:
    // cornerIndex[i][a][0] names the box corner (0 = min, 1 = max) whose
    // coordinate on axis a lies nearest the inside of plane i, [1] the farthest.
    uint8_t cornerIndex[kPlaneCount][3][2] = {};
    Plane planes[kPlaneCount];

    // m is projection * view (row-major).
    void update(const Matrix4& m);

    // 0: the box is wholly outside some plane (its lastPlane then names it).
    // Otherwise insideMask plus the bit of every further plane the box lies
    // wholly inside.
    uint8_t testBox(BoundingBox& box, uint8_t insideMask) const;

private:
    Vector3 nearPoint(const BoundingBox& box, int plane) const;
    Vector3 farPoint(const BoundingBox& box, int plane) const;
};
