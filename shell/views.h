// The views the frames are drawn in (placeViews, shell/saver_core.h): one
// per monitor or output, each owning everything of itself: its place, its
// own camera framed for its shape, its trails, and the worker that
// polygonises its next frame with the mesh it hands over.
//
// Invariants: the scene (shell/scene.h) always has at least one view, in
// the order the host placed them. Until a host places views there is
// exactly one, unplaced: it is drawn into whatever viewport and camera GL
// holds, with the scene camera. Every view's trails follow the one scheme in
// force. A view is move-only (its trails hold a GL name, its worker a
// thread), so placing the views again moves each one whole: a view's worker
// always works for that view.
#pragma once

#include <cstdint>
#include <memory>

#include "camera/camera.h"
#include "gl/trail_image.h"
#include "metaball/surface_mesh.h"
#include "metaball/surface_worker.h"
#include "shell/saver_core.h"

// Where a view's surface triangles come from (shell/surface_frames.h): the
// worker that polygonises the view's next frame beside the drawing, and the
// mesh of a frame polygonised on the drawing thread.
struct ViewSurface {
    SurfaceWorker worker;
    SurfaceMesh ownMesh;
};

struct View {
    ViewPlace place;    // its id is the host's own name for the view
    bool placed = false;
    Camera camera;      // the view's own: its aspect, the scene's one eye
    TrailImage trails;  // the view's last frame, carried across the swap
    std::unique_ptr<ViewSurface> surface;  // made at the view's first frame

    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    View(View&&) = default;
    View& operator=(View&&) = default;
};

// Makes the view's viewport, scissor and camera GL's, unless that view's are
// loaded already; returns the view. An unplaced view loads nothing. The
// scene camera is left alone: each view draws with its own.
View& loadView(View& view);

// The trail scheme of every view; a change starts every view from black.
void useViewTrailScheme(TrailScheme scheme);
TrailScheme viewTrailScheme();
// Every view's trails forget their GL names without deleting them, and no
// view's viewport counts as loaded.
void forgetViewsContext();
