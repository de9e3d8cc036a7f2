// What the tests of whole frames on real Mesa share: the window size and
// random seed their scenes are drawn with, the fade every frame applies and
// how far 8-bit rounding may take a pixel from it, reading the window back,
// moving every blob out of view so that from then on only the fade changes the image, and the worst
// miss of the fade between two read-backs. Header-only; the tests that use
// it link the shell.
#pragma once

#include <cmath>
#include <cstddef>

#include "shell/scene_setup.h"
#include "support/read_back.h"

constexpr int kFrameWidth = 256;
constexpr int kFrameHeight = 192;
constexpr unsigned kFrameSeed = 1234;
constexpr double kFade = 0.9;
// One step of 8-bit rounding, plus the 1/255 by which the quantised 0.1
// alpha misses 0.1 at full brightness.
constexpr double kFadeTolerance = 1.0;

// The whole of a fixture-sized window's back buffer.
inline Pixels readBackFrame() { return readBackBuffer(0, 0, kFrameWidth, kFrameHeight); }

// Every blob's path becomes one fixed point far beyond the surface's bounds.
inline void moveEveryBlobOutOfView()
{
    for (BlobMotion& m : blobMotions) {
        m.frequency.set(0, 0, 0);       // cos(0) = 1 on y, sin(0) = 0 elsewhere
        m.amplitude.set(0, 100000, 0);  // far beyond the surface's bounds
    }
}

// The largest difference, over the colour channels (alpha is not part of the
// picture), between `after` and a tenth-darker `before`, and where it is.
struct FadeMiss {
    double error = 0;
    size_t at = 0;  // byte index: pixel at / 4, channel at % 4
};

inline FadeMiss worstFadeMiss(const Pixels& before, const Pixels& after)
{
    FadeMiss worst;
    for (size_t i = 0; i < after.size() && i < before.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const double error = std::fabs(after[i] - kFade * before[i]);
        if (error > worst.error)
            worst = {error, i};
    }
    return worst;
}
