// Scene set-up (setupScene, in shell/saver_core.h): runs once, after the GL
// window exists and before the first frame. Makes the Windows directory
// current, loads and uploads the scene, gives the global surface its scene
// values and draws the random motion of every blob. This header holds the
// blob motion table it fills, the rules it fills it by, and where the table
// puts each blob at a given time.
#pragma once

#include "core/vector3.h"
#include "shell/saver_core.h"

class MetaballSurface;

// The random path of one blob, drawn once by setupScene.
struct BlobMotion {
    Vector3 amplitude;  // half the path's extent per axis, [0, 800)
    Vector3 frequency;  // radians per unit of animTime, [-2, 2)
    Vector3 phase;      // added to animTime before the frequency, [0, 2 pi)
    float radius = 0;   // [150, 500), constant for the run
};

constexpr int kBlobMotionCount = 12;
extern BlobMotion blobMotions[kBlobMotionCount];

// Random numbers one motion entry consumes, and their range: r = rand() % 32768.
constexpr int kDrawsPerMotion = 10;
constexpr int kDrawRange = 32768;

// The mapping from one draw r in [0, 32768) to each kind of motion value.
float amplitudeFromDraw(int r);
float frequencyFromDraw(int r);
float phaseFromDraw(int r);
float radiusFromDraw(int r);

// One entry from its ten draws, in drawing order: amplitude x, y, z;
// frequency x, y, z; phase x, y, z; radius.
BlobMotion blobMotionFromDraws(const int draws[kDrawsPerMotion]);

// Fills blobMotions from rand(), entry 0 completely before entry 1.
void drawBlobMotions();

// Where a blob with this motion sits at the given time (cosine on y).
Vector3 blobCentre(const BlobMotion& motion, double time);

// Moves the surface's blobs (or another surface's, such as a worker's copy)
// to their places at the given time.
void moveBlobs(double time);
void moveBlobs(MetaballSurface& target, double time);
