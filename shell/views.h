// The views the frames are drawn in (placeViews, shell/saver_core.h): one
// per monitor or output, each with its place, its own camera framed for its
// shape, and its own trails; and which view's viewport and camera GL holds.
//
// Invariants: there is always at least one view and never more than
// kMaxViews. Until a host places views there is exactly one, unplaced: it is
// drawn into whatever viewport and camera GL holds, with the scene camera.
// Every view's trails follow the one scheme in force.
#pragma once

#include <cstdint>

#include "camera/camera.h"
#include "gl/trail_image.h"
#include "shell/saver_core.h"

struct View {
    ViewPlace place;
    bool placed = false;
    Camera camera;      // the view's own: its aspect, the scene's one eye
    TrailImage trails;  // the view's last frame, carried across the swap
};

// Makes the view's viewport, scissor and camera GL's, and its camera the
// scene camera (the one polygonise() culls against by default), unless that
// view's are loaded already; returns the view. An unplaced view loads
// nothing. index must be below viewCount().
View& loadView(uint32_t index);

// The trail scheme of every view; a change starts every view from black.
void useViewTrailScheme(TrailScheme scheme);
TrailScheme viewTrailScheme();
// Every view's trails forget their GL names without deleting them.
void forgetViewTrails();
