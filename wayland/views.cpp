// One view per output: its surface, the role that puts it over the whole
// output (a layer-shell overlay, else a fullscreen xdg toplevel), its EGL
// window surface at the output's scale, and the frame callbacks that pace it.
//
// Sections:
//   Size and scale
//   Layer-shell surfaces
//   The xdg fallback
//   Making and destroying a view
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

// ---- Layer-shell surfaces -----------------------------------------------

void layerConfigure(void* data, zwlr_layer_surface_v1* layerSurface, uint32_t serial,
                    uint32_t width, uint32_t height)
{
    Output& output = *static_cast<Output*>(data);
    zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
    OutputView& view = output.view;
    // Anchored to every edge, the compositor always gives the size; a zero
    // is answered with the output's own.
    view.logicalWidth = width > 0 ? int32_t(width) : output.modeWidth / scaleOf(output);
    view.logicalHeight = height > 0 ? int32_t(height) : output.modeHeight / scaleOf(output);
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
    // output's, which the compositor then shows without borders.
    view.logicalWidth = view.pendingWidth > 0 ? view.pendingWidth : output.modeWidth / scaleOf(output);
    view.logicalHeight =
        view.pendingHeight > 0 ? view.pendingHeight : output.modeHeight / scaleOf(output);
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
    if (output.view.surface == nullptr)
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
