#include "camera/frustum.h"

#include "core/bounds.h"

void Plane::normalise()
{
    const float l = normal.length();
    normal.x /= l;
    normal.y /= l;
    normal.z /= l;
    d /= l;
}

namespace {

// The plane (normal, d) = sr * row r + s3 * row 3 of m.
Plane combineRows(const Matrix4& m, int r, float sr, float s3)
{
    Plane p;
    p.normal.x = sr * m.at(r, 0) + s3 * m.at(3, 0);
    p.normal.y = sr * m.at(r, 1) + s3 * m.at(3, 1);
    p.normal.z = sr * m.at(r, 2) + s3 * m.at(3, 2);
    p.d = sr * m.at(r, 3) + s3 * m.at(3, 3);
    return p;
}

}  // namespace

void Frustum::update(const Matrix4& m)
{
    // Outward normals: a point inside the view has distance <= 0 from all six.
    planes[kPlaneRight] = combineRows(m, 0, 1.0f, -1.0f);    // r0 - r3
    planes[kPlaneLeft] = combineRows(m, 0, -1.0f, -1.0f);    // -(r0 + r3)
    planes[kPlaneBottom] = combineRows(m, 1, -1.0f, -1.0f);  // -(r1 + r3)
    planes[kPlaneTop] = combineRows(m, 1, 1.0f, -1.0f);      // r1 - r3
    planes[kPlaneNear] = combineRows(m, 2, -1.0f, -1.0f);    // -(r2 + r3)
    planes[kPlaneFar] = combineRows(m, 2, 1.0f, -1.0f);      // r2 - r3

    for (int i = 0; i < kPlaneCount; ++i) {
        planes[i].normalise();
        const float n[3] = {planes[i].normal.x, planes[i].normal.y, planes[i].normal.z};
        for (int a = 0; a < 3; ++a) {
            const bool minNearest = n[a] > 0.0f;
            cornerIndex[i][a][0] = minNearest ? 0 : 1;
            cornerIndex[i][a][1] = minNearest ? 1 : 0;
        }
    }
}

Vector3 Frustum::nearPoint(const BoundingBox& box, int plane) const
{
    const Vector3* c[2] = {box.min, box.max};
    const uint8_t(*ci)[2] = cornerIndex[plane];
    return {c[ci[0][0]]->x, c[ci[1][0]]->y, c[ci[2][0]]->z};
}

Vector3 Frustum::farPoint(const BoundingBox& box, int plane) const
{
    const Vector3* c[2] = {box.min, box.max};
    const uint8_t(*ci)[2] = cornerIndex[plane];
    return {c[ci[0][1]]->x, c[ci[1][1]]->y, c[ci[2][1]]->z};
}

uint8_t Frustum::testBox(BoundingBox& box, uint8_t insideMask) const
{
    uint8_t result = insideMask;

    // Boxes tend to be rejected by the same plane as last frame (or as the
    // previous octant), so that plane goes first.
    const int32_t cached = box.lastPlane;
    if (cached >= 0 && cached < kPlaneCount && !(insideMask & (1u << cached))) {
        if (planes[cached].distance(nearPoint(box, cached)) > 0.0f)
            return 0;
        if (planes[cached].distance(farPoint(box, cached)) <= 0.0f)
            result |= uint8_t(1u << cached);
    }

    for (int i = 0; i < kPlaneCount; ++i) {
        if (i == cached || (insideMask & (1u << i)))
            continue;
        if (planes[i].distance(nearPoint(box, i)) > 0.0f) {
            box.lastPlane = i;
            return 0;
        }
        if (planes[i].distance(farPoint(box, i)) <= 0.0f)
            result |= uint8_t(1u << i);
    }

    return result != 0 ? result : kVisibleUnbounded;
}
