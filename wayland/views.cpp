// One view per output: its surface, the role that puts it over the whole
// output (a layer-shell overlay, else a fullscreen xdg toplevel), its EGL
// window surface at the output's scale, and the frame callbacks that pace it;
// and the views as the shell sees them, several in one surface where the
// compositor lays a toplevel over all of its outputs.
//
// Sections:
//   Size and scale
//   The layout
//   Layer-shell surfaces
//   The xdg fallback
//   Making and destroying a view
//   The views as the shell sees them
#include <algorithm>

#include "wayland/wayland_internal.h"

namespace {

constexpr char kLayerNamespace[] = "morva";
constexpr char kAppId[] = "morva";
constexpr char kTitle[] = "morva!";
constexpr uint32_t kAllEdges =
    ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
constexpr uint32_t kBufferScaleVersion = 3;  // wl_surface.set_buffer_scale

// ---- Size and scale -----------------------------------------------------

int32_t scaleOf(const Output& output) { return output.scale > 0 ? output.scale : 1; }

// The output's size in the compositor's space: xdg-output's, which knows
// the output's transform, else its mode at its scale.
int32_t logicalWidthOf(const Output& output)
{
    return output.logicalWidth > 0 ? output.logicalWidth : output.modeWidth / scaleOf(output);
}
int32_t logicalHeightOf(const Output& output)
{
    return output.logicalHeight > 0 ? output.logicalHeight : output.modeHeight / scaleOf(output);
}

void setOpaqueRegion(WaylandSession& session, OutputView& view)
{
    wl_region* region = wl_compositor_create_region(session.compositor);
    wl_region_add(region, 0, 0, view.logicalWidth, view.logicalHeight);
    wl_surface_set_opaque_region(view.surface, region);
    wl_region_destroy(region);
}

// Gives the surface its output's scale and the EGL window its size in
// pixels, making the EGL surface the first time. The next frame finds the
// new size and starts from black.
void applySize(WaylandSession& session, Output& output)
{
    OutputView& view = output.view;
    if (view.logicalWidth <= 0 || view.logicalHeight <= 0)
        return;
    const int32_t scale = scaleOf(output);
    if (session.compositorVersion >= kBufferScaleVersion && view.appliedScale != scale)
        wl_surface_set_buffer_scale(view.surface, scale);
    view.appliedScale = scale;
    setOpaqueRegion(session, view);
    const int pixelsWide = view.logicalWidth * scale;
    const int pixelsHigh = view.logicalHeight * scale;
    if (view.eglWindow == nullptr) {
        view.eglWindow = wl_egl_window_create(view.surface, pixelsWide, pixelsHigh);
        if (view.eglWindow != nullptr)
            view.eglSurface = createEglSurface(session.egl, view.eglWindow);
    } else {
        wl_egl_window_resize(view.eglWindow, pixelsWide, pixelsHigh, 0, 0);
    }
    view.configured = view.eglSurface != EGL_NO_SURFACE;
}

// ---- The layout ---------------------------------------------------------

// The smallest rectangle holding every output that has described itself,
// in the compositor's space.
struct Bounds {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

Bounds layoutBounds(const WaylandSession& session)
{
    Bounds bounds;
    bool any = false;
    int32_t right = 0, bottom = 0;
    for (const std::unique_ptr<Output>& output : session.outputs) {
        if (!output->done || logicalWidthOf(*output) <= 0 || logicalHeightOf(*output) <= 0)
            continue;
        const int32_t outputRight = output->x + logicalWidthOf(*output);
        const int32_t outputBottom = output->y + logicalHeightOf(*output);
        bounds.x = any ? std::min(bounds.x, output->x) : output->x;
        bounds.y = any ? std::min(bounds.y, output->y) : output->y;
        right = any ? std::max(right, outputRight) : outputRight;
        bottom = any ? std::max(bottom, outputBottom) : outputBottom;
        any = true;
    }
    bounds.width = right - bounds.x;
    bounds.height = bottom - bounds.y;
    return bounds;
}

// Whether the output's toplevel was sized to the whole layout, larger than
// the output itself: the compositor lays it over every output.
bool spansLayout(const WaylandSession& session, const Output& output)
{
    const OutputView& view = output.view;
    if (view.toplevel == nullptr || !view.configured || view.closed)
        return false;
    const Bounds layout = layoutBounds(session);
    return view.logicalWidth == layout.width && view.logicalHeight == layout.height &&
           (layout.width > logicalWidthOf(output) || layout.height > logicalHeightOf(output));
}

// The surface drawn for every output when the toplevels span the layout:
// the first output's that does. Null when none does.
const Output* spanningSurface(const WaylandSession& session)
{
    for (const std::unique_ptr<Output>& output : session.outputs)
        if (spansLayout(session, *output))
            return output.get();
    return nullptr;
}

// ---- Layer-shell surfaces -----------------------------------------------

void layerConfigure(void* data, zwlr_layer_surface_v1* layerSurface, uint32_t serial,
                    uint32_t width, uint32_t height)
{
    Output& output = *static_cast<Output*>(data);
    zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
    OutputView& view = output.view;
    // Anchored to every edge, the compositor always gives the size; a zero
    // is answered with the output's own.
    view.logicalWidth = width > 0 ? int32_t(width) : logicalWidthOf(output);
    view.logicalHeight = height > 0 ? int32_t(height) : logicalHeightOf(output);
    applySize(*output.session, output);
}

void layerClosed(void* data, zwlr_layer_surface_v1*)
{
    static_cast<Output*>(data)->view.closed = true;
}

const zwlr_layer_surface_v1_listener kLayerListener = {layerConfigure, layerClosed};

void makeLayerSurface(WaylandSession& session, Output& output)
{
    OutputView& view = output.view;
    view.layerSurface = zwlr_layer_shell_v1_get_layer_surface(
        session.layerShell, view.surface, output.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
        kLayerNamespace);
    zwlr_layer_surface_v1_add_listener(view.layerSurface, &kLayerListener, &output);
    zwlr_layer_surface_v1_set_anchor(view.layerSurface, kAllEdges);
    zwlr_layer_surface_v1_set_exclusive_zone(view.layerSurface, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        view.layerSurface, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    zwlr_layer_surface_v1_set_size(view.layerSurface, 0, 0);
}

// ---- The xdg fallback ---------------------------------------------------

void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
{
    OutputView& view = static_cast<Output*>(data)->view;
    view.pendingWidth = width;
    view.pendingHeight = height;
}

void toplevelClose(void* data, xdg_toplevel*) { static_cast<Output*>(data)->view.closed = true; }
void toplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {toplevelConfigure, toplevelClose, toplevelBounds,
                                                 toplevelCapabilities};

void xdgSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial)
{
    Output& output = *static_cast<Output*>(data);
    OutputView& view = output.view;
    xdg_surface_ack_configure(surface, serial);
    // Fullscreen on an output, a size of zero leaves it to the client: the
    // output's, which the compositor then shows without borders. The
    // whole layout's is kept (the surface then holds every output's view);
    // any other size beyond the output's would frame the view for a shape
    // no output has, so it too is answered with the output's own, which a
    // fullscreen toplevel may always be.
    const int32_t outputWidth = logicalWidthOf(output), outputHeight = logicalHeightOf(output);
    int32_t width = view.pendingWidth > 0 ? view.pendingWidth : outputWidth;
    int32_t height = view.pendingHeight > 0 ? view.pendingHeight : outputHeight;
    const Bounds layout = layoutBounds(*output.session);
    if ((width > outputWidth || height > outputHeight) &&
        (width != layout.width || height != layout.height)) {
        width = outputWidth;
        height = outputHeight;
    }
    view.logicalWidth = width;
    view.logicalHeight = height;
    applySize(*output.session, output);
}

const xdg_surface_listener kXdgSurfaceListener = {xdgSurfaceConfigure};

void makeFullscreenToplevel(WaylandSession& session, Output& output)
{
    OutputView& view = output.view;
    view.xdgSurface = xdg_wm_base_get_xdg_surface(session.wmBase, view.surface);
    xdg_surface_add_listener(view.xdgSurface, &kXdgSurfaceListener, &output);
    view.toplevel = xdg_surface_get_toplevel(view.xdgSurface);
    xdg_toplevel_add_listener(view.toplevel, &kToplevelListener, &output);
    xdg_toplevel_set_title(view.toplevel, kTitle);
    xdg_toplevel_set_app_id(view.toplevel, kAppId);
    xdg_toplevel_set_fullscreen(view.toplevel, output.output);
}

void frameDone(void* data, wl_callback* callback, uint32_t)
{
    OutputView& view = *static_cast<OutputView*>(data);
    if (view.frameCallback == callback)
        view.frameCallback = nullptr;
    wl_callback_destroy(callback);
}

const wl_callback_listener kFrameListener = {frameDone};

}  // namespace

// ---- Making and destroying a view ---------------------------------------

void createOutputView(WaylandSession& session, Output& output)
{
    OutputView& view = output.view;
    view.surface = wl_compositor_create_surface(session.compositor);
    if (session.compositorVersion >= kBufferScaleVersion) {
        wl_surface_set_buffer_scale(view.surface, scaleOf(output));
        view.appliedScale = scaleOf(output);
    }
    if (session.layerShell != nullptr)
        makeLayerSurface(session, output);
    else
        makeFullscreenToplevel(session, output);
    // The first commit carries no buffer; the compositor answers with the
    // configure that sizes the view.
    wl_surface_commit(view.surface);
}

void outputViewFollowsOutput(WaylandSession& session, Output& output)
{
    if (output.view.surface == nullptr && !output.covered)
        createOutputView(session, output);
    else if (output.view.configured && output.view.appliedScale != scaleOf(output))
        applySize(session, output);
}

void destroyOutputView(WaylandSession& session, OutputView& view)
{
    EglState& egl = session.egl;
    if (view.eglSurface != EGL_NO_SURFACE) {
        if (egl.current == view.eglSurface) {
            eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            egl.current = EGL_NO_SURFACE;
        }
        eglDestroySurface(egl.display, view.eglSurface);
    }
    if (view.eglWindow != nullptr)
        wl_egl_window_destroy(view.eglWindow);
    if (view.frameCallback != nullptr)
        wl_callback_destroy(view.frameCallback);
    if (view.layerSurface != nullptr)
        zwlr_layer_surface_v1_destroy(view.layerSurface);
    if (view.toplevel != nullptr)
        xdg_toplevel_destroy(view.toplevel);
    if (view.xdgSurface != nullptr)
        xdg_surface_destroy(view.xdgSurface);
    if (view.surface != nullptr)
        wl_surface_destroy(view.surface);
    view = OutputView();
}

bool outputViewReady(const Output& output)
{
    const OutputView& view = output.view;
    return view.configured && !view.closed && view.frameCallback == nullptr;
}

void requestNextFrame(OutputView& view)
{
    view.frameCallback = wl_surface_frame(view.surface);
    wl_callback_add_listener(view.frameCallback, &kFrameListener, &view);
}

// A spanning toplevel other than the first is destroyed rather than left
// without frames: it may have been mapped already (cage sizes the first
// configure to the output, the next to the layout), and its last buffer,
// laid over the layout's corner, would hide part of the one drawn.
void followSpanningSurface(WaylandSession& session)
{
    const Output* spanning = spanningSurface(session);
    for (const std::unique_ptr<Output>& output : session.outputs) {
        if (spanning != nullptr && output.get() != spanning && spansLayout(session, *output)) {
            destroyOutputView(session, output->view);
            output->covered = true;
        } else if (spanning == nullptr && output->covered) {
            output->covered = false;
            outputViewFollowsOutput(session, *output);
        }
    }
}

// ---- The views as the shell sees them -----------------------------------

void surfaceOrigin(const WaylandSession& session, const Output& output, int32_t& x, int32_t& y)
{
    x = output.x;
    y = output.y;
    if (spansLayout(session, output)) {
        const Bounds layout = layoutBounds(session);
        x = layout.x;
        y = layout.y;
    }
}

// An output whose toplevel spans the layout, or is not configured yet, is
// shown by the spanning surface, at its place in the layout; the others'
// spanning toplevels get no buffer and stay unmapped. Any other output
// shows its own surface.
std::vector<WaylandView> listOutputViews(const WaylandSession& session)
{
    const Output* spanning = spanningSurface(session);
    const Bounds layout = layoutBounds(session);
    std::vector<WaylandView> views;
    for (const std::unique_ptr<Output>& output : session.outputs) {
        const OutputView& own = output->view;
        const bool ownShown = own.configured && !own.closed;
        const bool inSpanning = spanning != nullptr && output->done &&
                                (!ownShown || spansLayout(session, *output));
        if (!ownShown && !inSpanning)
            continue;
        const Output& holder = inSpanning ? *spanning : *output;
        WaylandView shown;
        shown.id = output->id;
        shown.surface = holder.id;
        shown.name = output->name;
        shown.x = output->x;
        shown.y = output->y;
        shown.scale = holder.view.appliedScale > 0 ? holder.view.appliedScale : 1;
        shown.surfaceWidth = holder.view.logicalWidth * shown.scale;
        shown.surfaceHeight = holder.view.logicalHeight * shown.scale;
        if (inSpanning) {
            shown.surfaceX = (output->x - layout.x) * shown.scale;
            shown.surfaceY = (output->y - layout.y) * shown.scale;
            shown.width = logicalWidthOf(*output) * shown.scale;
            shown.height = logicalHeightOf(*output) * shown.scale;
        } else {
            shown.width = shown.surfaceWidth;
            shown.height = shown.surfaceHeight;
        }
        shown.readyForFrame = outputViewReady(holder);
        views.push_back(shown);
    }
    return views;
}
