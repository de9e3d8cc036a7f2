// A plain uniform-grid marching cubes over a box: every lattice point is
// sampled once, every cell is triangulated with the surface's own cell
// triangulation (same edge points, same texture coordinates). It exists as
// the benchmark's baseline for the octree.
#pragma once

#include <cstdint>
#include <vector>

#include "metaball/metaball_surface.h"

class UniformGridPolygoniser {
public:
    // cellsPerAxis cells along each axis of the surface's bounds.
    explicit UniformGridPolygoniser(uint32_t cellsPerAxis);

    void polygonise(const MetaballSurface& surface);

private:
    uint32_t cells_;
    std::vector<float> values_;  // (cells + 1)^3 lattice values, x fastest
};
