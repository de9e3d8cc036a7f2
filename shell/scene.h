// The scene's own state, one instance for the run: what the frame's step
// chose (the surface colour and the caustics frame, which every view of the
// frame draws), the views, and how their surfaces are polygonised. The
// design's named globals stay where they are: the clock and the frame
// counter (shell/frame.h), the camera, the resource set, the surface, the
// render device, the layer registry, the motion table.
//
// Ownership: written on the drawing thread alone. Each view's worker reads
// only its own copy of the surface's inputs (metaball/surface_worker.h).
#pragma once

#include <cstdint>
#include <vector>

#include "gl/trail_image.h"
#include "shell/surface_frames.h"
#include "shell/views.h"

struct Scene {
    // The caustics frame is kept as its number, not as a shader, so that a
    // view drawn after the pool was loaded again never reaches a shader of
    // the old one.
    float frameRed = 0;
    uint32_t frameCaustics = 0;

    std::vector<View> views = std::vector<View>(1);
    const View* loaded = nullptr;  // whose viewport and camera GL holds
    TrailScheme scheme = TrailScheme::Copy;

    SurfaceFrameState surfaceFrames;
};
extern Scene scene;
