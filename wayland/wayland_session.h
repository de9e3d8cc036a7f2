// The saver's Wayland session: the connection to a compositor, one surface
// per output with its EGL window surface, one EGL context shared by all of
// them, and the seat's keyboard and pointer turned into plain input events.
// This folder is the only home of Wayland and EGL headers; what it exports
// names none of their types, so the shell drives a session as it drives an
// X11 window.
//
// Surfaces: on a compositor with layer-shell each output gets an overlay
// layer surface anchored to all its edges, with the keyboard to itself and
// an opaque region; elsewhere an xdg toplevel made fullscreen on the output.
// Either way the buffer has the output's scale. Outputs that come, go or
// change size while the session runs are followed: a view appears, goes, or
// reports its new size (and the frame that follows must start from black).
//
// A compositor that sizes the fullscreen toplevels to the whole layout of
// its outputs rather than to one output (cage) lays each over all of them
// from the layout's corner: one such surface then holds a view for each
// output, each at that output's place in it, and the others stay unmapped
// until the one drawn goes with its output. A toplevel made larger than its
// output in any other way is given a buffer of the output's own size, which
// a fullscreen toplevel may always be.
//
// Frames are paced by the compositor: a view is ready for a frame once its
// surface is configured and the compositor has asked for the next frame
// (the frame callback of the last one); swaps never wait (swap interval 0).
// A compositor that hides an output, or turns it off, asks for no frames, so
// nothing is drawn there.
//
// Invariants: one thread; a view's id never comes back after the view has
// gone; the EGL context is current on at most one view's surface, the one
// last given to makeViewCurrent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WaylandSession;  // opaque: display, globals, outputs, surfaces, EGL

// One output's view as the session knows it now, and the surface it is
// drawn into: its own, or one spanning every output.
struct WaylandView {
    uint32_t id = 0;
    uint32_t surface = 0;           // the id of the view whose surface holds this one (its own id, mostly)
    std::string name;               // the output's ("HEADLESS-1"), empty when not known
    int32_t x = 0, y = 0;           // the output's place in the compositor's space (logical)
    int32_t width = 0, height = 0;  // the view, in pixels (logical size times scale)
    int32_t surfaceX = 0, surfaceY = 0;            // the view's place in the surface, in pixels
    int32_t surfaceWidth = 0, surfaceHeight = 0;   // the surface's buffer, in pixels
    int32_t scale = 1;
    bool readyForFrame = false;     // configured, and no frame of its surface still waits to be shown
};

// What the seat and the surfaces said since the last take. Positions are in
// the compositor's logical space, across outputs.
enum class WaylandInputKind : uint8_t {
    KeyPress,
    ButtonPress,
    Wheel,
    PointerAt,      // where the pointer is (entering a view, or moving over it)
    SurfaceClosed,  // the compositor closed a view whose output stays
};
struct WaylandInputEvent {
    WaylandInputKind kind;
    int32_t x = 0, y = 0;  // PointerAt only
};

// How the shell's surfaces are given to the compositor, by name for reports.
enum class WaylandShell : uint8_t { LayerShell, XdgFullscreen };
const char* waylandShellName(WaylandShell shell);

// Connects to the compositor `displayName` names (null: $WAYLAND_DISPLAY,
// as libwayland reads it), binds what the saver needs and makes the EGL
// context. Null on failure, with `failure` saying why in a sentence.
WaylandSession* openWaylandSession(const char* displayName, std::string& failure);
// Destroys every surface, the context and the connection.
void closeWaylandSession(WaylandSession* session);

WaylandShell waylandShell(const WaylandSession* session);
// Whether the EGL configuration promises the back buffer across swaps
// (EGL_SWAP_BEHAVIOR_PRESERVED_BIT; every surface is then made to preserve).
bool waylandKeepsBackBuffer(const WaylandSession* session);
// Whether EGL reports buffer ages (EGL_EXT_buffer_age): viewStartsFromLastFrame
// then knows, frame by frame, whether the buffer holds the view's last frame.
bool waylandReportsBufferAge(const WaylandSession* session);

// Sends what is queued, reads and handles whatever the compositor sent,
// waiting up to waitMs for it when nothing is there yet (0: no wait). A
// termination signal cuts the wait short. False once the connection is
// lost (the compositor went away or ended it for a protocol error).
bool pumpWaylandSession(WaylandSession* session, int waitMs);
// A sentence on how the connection was lost, once it has been.
std::string waylandConnectionFailure(const WaylandSession* session);

// Each output's view, in the outputs' order; the views of one surface are
// drawn together, between one makeViewCurrent and one presentView.
std::vector<WaylandView> waylandViews(const WaylandSession* session);
std::vector<WaylandInputEvent> takeWaylandInput(WaylandSession* session);

// These three take a view's `surface`.
// Makes the context current on the surface; false when the view has gone
// or EGL refuses.
bool makeViewCurrent(WaylandSession* session, uint32_t surface);
// With EGL_EXT_buffer_age, for the surface made current: whether its back
// buffer holds the frame last shown there (age 1). False without it.
bool viewStartsFromLastFrame(WaylandSession* session, uint32_t surface);
// Shows the frame drawn into the current surface: asks for the next frame
// callback and swaps. False when EGL refuses the swap.
bool presentView(WaylandSession* session, uint32_t surface);
