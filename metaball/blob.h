// Blob: one metaball, a smooth bump of finite reach in the surface's field.
// Its contribution is (1 - d^2/r^2)^2 inside the radius and exactly 0 at and
// beyond it, with zero slope there, so neighbouring blobs merge without creases.
#pragma once

#include "core/vector3.h"
#include "core/bounds.h"
#include "metaball/probes.h"

struct Blob {
    float radius = 100.0f;
    float falloffFactor = 0.0f;  // 0.5 / radius^2 once set() has run
    Vector3 centre;
    BoundingSphere bounds{100.0f, Vector3()};  // what the octree's box tests see

    void set(const Vector3& newCentre, float newRadius)
    {
        radius = newRadius;
        falloffFactor = 0.5f / (newRadius * newRadius);
        centre = newCentre;
        bounds.centre = newCentre;
        bounds.radius = newRadius;
    }

    // v = 0.5 d^2 / r^2 reaches 0.5 at the radius; 4 (v^2 - v + 1/4) is
    // (1 - d^2/r^2)^2 written without a second division.
    float falloff(float x, float y, float z) const
    {
        MORVA_PROBE(falloffs);
        const double dx = double(x) - centre.x;
        const double dy = double(y) - centre.y;
        const double dz = double(z) - centre.z;
        const double v = falloffFactor * (dx * dx + dy * dy + dz * dz);
        if (v >= 0.5)
            return 0.0f;
        return float(4.0 * (v * v - v + 0.25));
    }
    float falloff(const Vector3& p) const { return falloff(p.x, p.y, p.z); }
};
