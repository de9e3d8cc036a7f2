// The session's own records, shared by the files of this folder and by no
// one else: the globals bound from the registry, one record per output and
// its view, the seat's devices, the EGL display, configuration and context.
//
// Ownership: the session owns every record; an output owns its view's
// Wayland and EGL objects, which go with the output (or with the session).
// Records are held by unique_ptr so that the listeners' user data (a
// pointer to the record) stays valid while the list changes.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wayland/wayland_session.h"
// The generated layer-shell header names an argument "namespace", a C++
// keyword: renamed for the include alone.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

struct WaylandSession;

// One output's surface and the state of its frames.
struct OutputView {
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;  // layer-shell
    xdg_surface* xdgSurface = nullptr;              // the fallback
    xdg_toplevel* toplevel = nullptr;
    wl_egl_window* eglWindow = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    wl_callback* frameCallback = nullptr;  // the last frame's, until the compositor answers
    int32_t logicalWidth = 0, logicalHeight = 0;
    int32_t pendingWidth = 0, pendingHeight = 0;  // the toplevel's, until its surface configure
    int32_t appliedScale = 0;    // the buffer scale the surface and EGL window have
    bool configured = false;     // a configure has been acknowledged and applied
    bool swapIntervalSet = false;
    bool closed = false;         // the compositor closed it; judged after the next round trip
};

struct Output {
    WaylandSession* session = nullptr;
    uint32_t registryName = 0;
    uint32_t id = 0;    // the view's id, never reused
    std::string name;   // the compositor's name for it (xdg-output), when it gives one
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    int32_t x = 0, y = 0;             // logical place (xdg-output, else the output's geometry)
    bool placedByXdgOutput = false;
    int32_t modeWidth = 0, modeHeight = 0;  // current mode, in pixels
    int32_t logicalWidth = 0, logicalHeight = 0;  // xdg-output's size, when it gives one
    int32_t scale = 1;
    bool done = false;  // the output has described itself at least once
    bool covered = false;  // shown by another output's surface spanning the layout: no view of its own
    OutputView view;
};

struct Seat {
    wl_seat* seat = nullptr;
    uint32_t version = 0;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    Output* pointerOver = nullptr;  // the output whose view the pointer is in
};

struct EglState {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    bool preserved = false;  // the configuration can preserve the back buffer
    bool bufferAge = false;  // EGL_EXT_buffer_age
    EGLSurface current = EGL_NO_SURFACE;
};

struct WaylandSession {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    uint32_t compositorVersion = 0;
    zwlr_layer_shell_v1* layerShell = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    Seat seat;
    std::vector<std::unique_ptr<Output>> outputs;
    uint32_t nextViewId = 1;
    EglState egl;
    std::vector<WaylandInputEvent> input;
    std::string failure;  // how the connection was lost
};

// views.cpp: an output's view, made once the output has described itself.
void createOutputView(WaylandSession& session, Output& output);
// Every output's view as waylandViews gives them.
std::vector<WaylandView> listOutputViews(const WaylandSession& session);
// Where the top-left corner of the output's surface lies in the
// compositor's space (logical): the output's place, or the layout's corner
// for a surface spanning every output.
void surfaceOrigin(const WaylandSession& session, const Output& output, int32_t& x, int32_t& y);
void destroyOutputView(WaylandSession& session, OutputView& view);
// The output's scale or size changed: the view follows.
void outputViewFollowsOutput(WaylandSession& session, Output& output);
// After the compositor's events: of the toplevels spanning the layout only
// the first stays, the others' outputs are covered by it; once none spans,
// the covered outputs get views of their own again.
void followSpanningSurface(WaylandSession& session);
bool outputViewReady(const Output& output);
// Before a swap: the compositor's next frame callback clears frameCallback.
void requestNextFrame(OutputView& view);

// seat.cpp: binds the keyboard and the pointer as the seat gains them.
void listenToSeat(WaylandSession& session);
void releaseSeat(Seat& seat);
Output* outputOfSurface(WaylandSession& session, wl_surface* surface);

// egl.cpp
bool openEgl(WaylandSession& session, std::string& failure);
void closeEgl(EglState& egl);
EGLSurface createEglSurface(EglState& egl, wl_egl_window* window);
