// The benchmark's GL: every entry point the polygonisers and a layerless
// shader call is defined here as a no-op that at most counts, so the figures
// measure the polygonisers and not a driver.
#pragma once

#include <cstdint>

struct GlSinkCounts {
    uint64_t vertices = 0;  // glVertex3f calls: three per triangle
    uint64_t batches = 0;   // glBegin calls: one per cell that yields triangles
};

extern GlSinkCounts glSinkCounts;
