// Compile-time-off counters for measuring the polygonisers. A normal build
// defines MORVA_PROBE as nothing; the benchmark compiles the metaball code
// again with MORVA_POLYGONISER_PROBES to count the work it does.
#pragma once

#ifdef MORVA_POLYGONISER_PROBES
#include <cstdint>

struct PolygoniserProbes {
    uint64_t fieldSamples = 0;    // fieldAt calls
    uint64_t falloffs = 0;        // blob falloffs evaluated (Blob::falloff or a field kernel)
    uint64_t leafCells = 0;       // cells handed to triangulation
    uint64_t subdividedCells = 0; // cells whose 19 lattice points were sampled
};
extern PolygoniserProbes polygoniserProbes;

#define MORVA_PROBE(counter) (++polygoniserProbes.counter)
#define MORVA_PROBE_ADD(counter, n) (polygoniserProbes.counter += (n))
#else
#define MORVA_PROBE(counter) ((void)0)
#define MORVA_PROBE_ADD(counter, n) ((void)0)
#endif
