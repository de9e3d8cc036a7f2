// The octree polygoniser written plainly, as the frame's one was before it
// was made fast: every field sample sums every blob, and every emitted
// vertex has its texture coordinate computed afresh. The tests hold the fast
// one to this one's vertex stream, bit for bit; the benchmark measures the
// speed-up against it.
#pragma once

#include "metaball/metaball_surface.h"

// Draws the surface as MetaballSurface::polygonise does, through the same
// GL calls, without using or touching the node pool; like it, it refreshes
// the blobs' bounds.
void plainPolygonise(MetaballSurface& surface);
